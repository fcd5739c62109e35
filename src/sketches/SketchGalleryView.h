#pragma once

#include "platform/PostedCall.h"
#include "sketches/SketchGalleryModel.h"

#include <QHash>
#include <QWidget>

class QScrollArea;

namespace tavorn {

class AdaptiveGridLayout;
class AppState;
class SketchGalleryCard;

// The "Bocetos" screen: every spec of the product with sketches as a card
// with a live preview of its newest version; a card opens the spec on its
// sketches tab. Previews are made only for cards within a screen's height of
// what is seen, and dropped past it.
class SketchGalleryView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumColumn = 300;
    static constexpr int previewHeight = 180;

    explicit SketchGalleryView(AppState &state, QWidget *parent = nullptr);

    const SketchGalleryModel &model() const { return m_model; }
    QList<SketchGalleryCard *> cards() const;
    // Opens the spec on its sketches tab (on the next turn of the loop: the
    // page replaces this screen).
    void open(const QUuid &specID);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void showEmpty();
    void showGrid();
    // Makes the previews near the visible part and drops the others.
    void updatePreviews();

    AppState &m_state;
    SketchGalleryModel m_model;
    bool m_drawn = false;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    AdaptiveGridLayout *m_grid = nullptr;
    QHash<QUuid, SketchGalleryCard *> m_cards;
    PostedCall m_redraw;
};

} // namespace tavorn
