#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

class QVBoxLayout;

namespace tavorn {

// A scrolling column of rows in sections whose headers stay pinned to the
// top while their section scrolls under them, each pushed away by the next.
class SectionedList final : public QScrollArea
{
    Q_OBJECT
public:
    explicit SectionedList(QWidget *parent = nullptr);

    // Removes every section, keeping the scroll position for what follows.
    void clear();
    // A section of `rows` under `header` (none for rows without a heading);
    // the list takes both over.
    void addSection(QWidget *header, const QList<QWidget *> &rows);
    // Ends a rebuild: the scroll position before clear() comes back.
    void finish();

    QList<QWidget *> headers() const;
    QList<QWidget *> rows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Section
    {
        QPointer<QWidget> header;
        QPointer<QWidget> slot; // holds the header's place in the column
        QList<QPointer<QWidget>> rows;
    };

    void placeHeaders();

    QWidget *m_content;
    QVBoxLayout *m_column;
    QList<Section> m_sections;
    int m_keptScroll = 0;
};

} // namespace tavorn
