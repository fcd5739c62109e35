/*
 * Places two labels by hand, without a layout. Their size hints feed this widget's own hints, and
 * the same hints divide the real width whenever the widget is resized or a label asks for a new
 * layout.
 */
#include "ui/window/NameWithNote.h"

#include "ui/style/ElidedLabel.h"

#include <QEvent>

#include <algorithm>

namespace tavorn {

NameWithNote::NameWithNote(ElidedLabel *name, ElidedLabel *note, int spacing, QWidget *parent)
    : QWidget(parent), m_name(name), m_note(note), m_spacing(spacing)
{
    m_name->setParent(this);
    m_note->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize NameWithNote::sizeHint() const
{
    const QSize name = m_name->sizeHint();
    const QSize note = m_note->sizeHint();
    return {name.width() + m_spacing + note.width(), std::max(name.height(), note.height())};
}

QSize NameWithNote::minimumSizeHint() const
{
    // Zero width lets a parent squeeze the row until the labels are cut, while the height still
    // fits the taller one.
    return {0, sizeHint().height()};
}

bool NameWithNote::event(QEvent *event)
{
    // A label's new font or text changes what fits.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void NameWithNote::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void NameWithNote::arrange()
{
    const int nameWidth = std::min(m_name->sizeHint().width(), width());
    // With 200 wide, spacing 6 and a name of 80, a note of 150 gets 114. A name of 250 takes all
    // 200, and the clamp turns the note's -6 into 0.
    const int noteWidth = std::clamp(width() - nameWidth - m_spacing, 0, m_note->sizeHint().width());
    const auto centred = [this](const QWidget *label) { return (height() - label->sizeHint().height()) / 2; };
    m_name->setGeometry(0, centred(m_name), nameWidth, m_name->sizeHint().height());
    m_note->setGeometry(width() - noteWidth, centred(m_note), noteWidth, m_note->sizeHint().height());
}

} // namespace tavorn
