/*
 * Answers both size hints from a cache keyed by text, which hints() fills and changeEvent()
 * empties.
 */
#include "ui/style/StateLabel.h"

#include <QEvent>

namespace tavorn {

StateLabel::StateLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize StateLabel::sizeHint() const
{
    return hints().size;
}

QSize StateLabel::minimumSizeHint() const
{
    return hints().minimum;
}

void StateLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        m_hints.clear();
        break;
    default:
        break;
    }
}

// The key is the text alone, so anything else that alters the measurements must clear the cache.
// The reference holds only until the hash next changes; both callers copy from it at once.
const StateLabel::Hints &StateLabel::hints() const
{
    auto found = m_hints.constFind(text());
    if (found == m_hints.cend())
        found = m_hints.insert(text(), {QLabel::sizeHint(), QLabel::minimumSizeHint()});
    return *found;
}

} // namespace tavorn
