#pragma once

#include "design/FigmaRecords.h"
#include "design/FrameGridLayout.h"

#include <QHash>
#include <QScrollArea>

#include <optional>

class QLabel;

namespace tavorn {

class AppState;
class FrameCard;

// The scrolling grid of a file's frames by page. Only the cards on screen
// (and a screen's height around them) exist: scrolling makes the cards that
// come into view and drops those far out of it, so a file of thousands of
// frames opens and scrolls at once.
class FrameGrid final : public QScrollArea
{
    Q_OBJECT
public:
    FrameGrid(AppState &state, const QString &fileKey, QWidget *parent = nullptr);

    // Shows the file; the line of a failed refresh above its pages.
    void setFile(const FigmaFile &file, const std::optional<QString> &error);
    const FrameGridLayout &gridLayout() const { return m_layout; }
    // Gives the cards the pictures that arrived since.
    void refreshPictures();
    // Makes the cards again (their comment counts changed).
    void rebuildCards();
    // The cards that exist now.
    QList<FrameCard *> cards() const;

Q_SIGNALS:
    void frameOpened(const QString &frameID);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Canvas;
    void relayout();
    void fillView();

    AppState &m_state;
    QString m_fileKey;
    Canvas *m_canvas;
    FigmaFile m_file;
    std::optional<QString> m_error;
    // Per page, per frame: whether its name cites a page.
    QList<QList<bool>> m_chips;
    FrameGridLayout m_layout;
    // By index into the layout's cards.
    QHash<int, FrameCard *> m_cards;
    // "Este archivo no tiene marcos.", for a file without any.
    QLabel *m_noFrames = nullptr;
};

} // namespace tavorn
