#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QPainter;

namespace tavorn {

// A text drawn in a rectangle exactly as QPainter::drawText(rect, flags,
// text) draws it, with its lines shaped once and kept until the text, the
// painter's font, the rectangle's size or the flags change: shaping is most
// of the cost of drawing a short text, and a board or list repaints the same
// texts at every step. Flags are an alignment, optionally with
// Qt::TextWordWrap; any other flag, and a tab, is drawn by the painter.
class ShapedText final
{
public:
    void draw(QPainter &painter, const QRectF &rect, int flags, const QString &text);

private:
    bool isCurrent(const QPainter &painter, const QSizeF &size, int flags, const QString &text) const;
    void shape(const QPainter &painter, const QSizeF &size, int flags, const QString &text);

    QString m_text;
    QFont m_font;
    QSizeF m_size;
    int m_flags = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    bool m_shaped = false;
    QTextLayout m_layout;
    // The laid-out lines' height, which places them vertically.
    qreal m_height = 0;
};

} // namespace tavorn
