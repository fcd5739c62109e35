#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tavorn {

class ListText;

// What both inboxes of insights share: a dashed box in the accent colour
// with the "Bandeja" header and its count over a list of entries that
// scrolls without bars. Nothing can be dropped on it.
class InboxFrame : public QWidget
{
    Q_OBJECT
public:
    InboxFrame(const QString &headerToolTip, QWidget *parent);

    int count() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Where the entries go, in order; the caller fills it.
    QVBoxLayout *entries() const { return m_entries; }
    void setCount(qsizetype count);

private:
    ListText *m_count;
    QVBoxLayout *m_entries;
};

} // namespace tavorn
