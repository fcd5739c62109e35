#include "ui/style/ElidedLabel.h"

#include "ui/style/PlainToolTip.h"

#include <QEvent>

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
    return {fontMetrics().horizontalAdvance(m_full) + 1, QLabel::sizeHint().height()};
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
    if (event->type() == QEvent::FontChange)
        refit();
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
