#include "ui/style/ElidedLabel.h"

#include "ui/style/PlainToolTip.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLine>

#include <utility>

namespace tavorn {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    // Views pass their text again on every change of the state: the same
    // text neither cuts again nor asks the layout again.
    if (text == m_full)
        return;
    m_full = text;
    m_fullWidth.reset();
    refit();
    updateGeometry();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    refit();
}

QSize ElidedLabel::sizeHint() const
{
    if (!m_fullWidth)
        m_fullWidth = fontMetrics().horizontalAdvance(m_full) + 1;
    return {*m_fullWidth, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_fullWidth.reset();
        refit();
    }
}

bool ElidedLabel::drawsPlainLine() const
{
    return textFormat() == Qt::PlainText && !wordWrap() && frameWidth() == 0 && margin() == 0 && indent() <= 0
        && !buddy() && focusPolicy() == Qt::NoFocus
        && !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
        && !text().isRightToLeft() && !text().contains(u'\t') && !text().contains(u'\n')
        && !text().contains(QChar::LineSeparator) && !font().underline() && !font().strikeOut() && !font().overline();
}

const QTextLayout &ElidedLabel::shapedLine()
{
    const QFont font(this->font(), this);
    if (m_line && m_line->text() == text() && m_lineFont == font)
        return *m_line;
    m_lineFont = font;
    m_line = std::make_unique<QTextLayout>(text(), font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    m_line->setTextOption(option);
    m_line->setCacheEnabled(true);
    m_line->beginLayout();
    QTextLine line = m_line->createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    m_line->endLayout();
    m_lineWidth = line.isValid() ? line.naturalTextWidth() : 0;
    return *m_line;
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!drawsPlainLine()) {
        QLabel::paintEvent(event);
        return;
    }
    if (text().isEmpty())
        return;
    // Where QPainter::drawText(rect, alignment, text) puts one line.
    const QTextLayout &layout = shapedLine();
    const QTextLine line = layout.lineAt(0);
    const QRectF area(contentsRect());
    const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
    const qreal height = line.ascent() + line.descent();
    qreal y = 0;
    if (align & Qt::AlignBottom)
        y = area.height() - height;
    else if (align & Qt::AlignVCenter)
        y = (area.height() - height) / 2;
    qreal x = 0;
    if (align & Qt::AlignRight)
        x = area.width() - line.horizontalAdvance();
    else if (align & Qt::AlignHCenter)
        x = (area.width() - line.horizontalAdvance()) / 2;
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    const QRectF bounds(area.x()
                            + (align & Qt::AlignRight         ? area.width() - m_lineWidth
                                   : align & Qt::AlignHCenter ? (area.width() - m_lineWidth) / 2
                                                              : 0),
                        area.y() + y, m_lineWidth, height);
    if (!area.contains(bounds))
        painter.setClipRect(area, Qt::IntersectClip);
    line.draw(&painter, QPointF(area.x() + x, area.y() + y));
}

void ElidedLabel::refit()
{
    const QString shown = fontMetrics().elidedText(m_full, m_mode, qMax(0, width()));
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_full ? QString() : plainToolTip(m_full));
    if (std::exchange(m_elided, shown != m_full) != m_elided)
        Q_EMIT elidedChanged(m_elided);
}

} // namespace tavorn
