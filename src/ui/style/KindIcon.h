#pragma once

#include "model/PageKind.h"

#include <QPainterPath>
#include <QWidget>

namespace tavorn {

// The line glyph of a page kind, stroked in the kind's colour on a grid of
// 16 units across the canvas.
class KindIcon final : public QWidget
{
    Q_OBJECT
public:
    explicit KindIcon(PageKind kind, double size = 15, QWidget *parent = nullptr);

    PageKind kind() const { return m_kind; }
    void setKind(PageKind kind);

    // The glyph's outline in a size × size canvas with its origin at (0, 0).
    static QPainterPath path(PageKind kind, double size);
    // Strokes the glyph into `canvas` (a square).
    static void paint(QPainter &painter, const QRectF &canvas, PageKind kind);
    // For menus and actions.
    static QIcon icon(PageKind kind, double size = 15);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PageKind m_kind;
    double m_size;
};

} // namespace tavorn
