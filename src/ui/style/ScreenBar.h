#pragma once

#include <QWidget>

class QLabel;

namespace tavorn {

// The title bar of the full-width screens: the icon, the title, a flexible
// space and the actions, 46 points high over a hairline.
class ScreenBar final : public QWidget
{
    Q_OBJECT
public:
    // `icon` and `actions` may be null; the bar takes ownership of them.
    ScreenBar(const QString &title, QWidget *icon, QWidget *actions, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
};

} // namespace tavorn
