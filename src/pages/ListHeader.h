#pragma once

#include <QWidget>

class QHBoxLayout;

namespace tavorn {

class ListText;

// The title bar of a list screen: the title views, the number of pages, a
// flexible space and the actions, 46 points high over a hairline.
class ListHeader final : public QWidget
{
    Q_OBJECT
public:
    // `title` and `actions` may be null; the header takes them over.
    ListHeader(int count, QWidget *title, QWidget *actions, QWidget *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);

    // A title text as the header writes it: 14 points, semibold, strong.
    static ListText *titleText(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    ListText *m_countText;
};

} // namespace tavorn
