/*
 * Lays out a one-row note with a fixed sender label, a message that takes the spare width and an
 * optional trailing widget, on a tinted rounded box drawn in the paint event.
 */
#include "research/TavornNote.h"

#include "research/ResearchBox.h"
#include "research/ResearchLabel.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

TavornNote::TavornNote(const QString &text, bool markdown, QWidget *action, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"tavornNote"_s);
    auto *row = Box::row(this, 10, {14, 12, 14, 12});
    row->addWidget(new ResearchLabel(u"Tavorn"_s, 0, QFont::DemiBold, Theme::accent, this));
    m_text = new ResearchLabel(text, 0, QFont::Normal, Theme::text, this);
    m_text->setObjectName(u"tavornNoteText"_s);
    m_text->setTextFormat(markdown ? Qt::MarkdownText : Qt::PlainText);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    row->addSpacing(8);
    if (action) {
        // Reparenting gives the note ownership of the action, so Qt deletes it together with the
        // note.
        action->setParent(this);
        row->addWidget(action);
    }
}

QString TavornNote::text() const
{
    // Reads back the label's source string, so with Markdown the markup is still in it.
    return m_text->text();
}

void TavornNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ResearchBox::paint(painter, QRectF(rect()),
                       ResearchBox::Look().radius(10).fill(Theme::accent, 0.06).outline(Theme::accent, 0.35));
}

} // namespace tavorn
