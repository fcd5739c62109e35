#pragma once

#include <QWidget>

namespace tavorn {

// The heading of a group inside a page list: icon, title and count on the
// group-header fill, 36 points high over a hairline. The lists keep it
// pinned to the top while its group scrolls.
class ListSectionHeader final : public QWidget
{
    Q_OBJECT
public:
    // The header takes `icon` over; it may be null.
    ListSectionHeader(const QString &title, int count, QWidget *icon, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    int count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    int m_count;
};

} // namespace tavorn
