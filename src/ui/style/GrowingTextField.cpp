/*
 * Keeps a plain text edit's fixed height equal to the number of lines its document takes, within a
 * minimum and a maximum. Everything that can change that number or the line height, such as edits,
 * wrapping at a new width or another font, leads to fit(). Key presses are sorted before the base
 * class sees them, so that Return can submit.
 */
#include "ui/style/GrowingTextField.h"

#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace tavorn {

void GrowingTextField::drawOnItsBox(ColorPair text, ColorPair placeholder)
{
    viewport()->setAutoFillBackground(false);
    // The colours are looked up inside the callback, so each run reads the current appearance, and
    // the other palette roles are kept.
    followTheme(this, [this, text, placeholder] {
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        colours.setColor(QPalette::Text, Theme::color(text));
        colours.setColor(QPalette::PlaceholderText, Theme::color(placeholder));
        setPalette(colours);
    });
}

GrowingTextField::GrowingTextField(int maxLines, QWidget *parent) : QPlainTextEdit(parent), m_maxLines(maxLines)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &GrowingTextField::fit);
    fit();
}

void GrowingTextField::setMinimumLines(int lines)
{
    // A minimum above the maximum is lowered to it: 5 with a maximum of 3 gives 3. The maximum
    // must be at least 1, because clamp needs ordered bounds.
    m_minLines = std::clamp(lines, 1, m_maxLines);
    fit();
}

void GrowingTextField::fit()
{
    // A plain text layout measures its document in lines.
    const int lines = int(std::ceil(document()->documentLayout()->documentSize().height()));
    m_shownLines = std::clamp(lines, m_minLines, m_maxLines);
    // Only text beyond the last line shown scrolls: a fraction of a line of
    // rounding would otherwise show a scroll bar beside a single line.
    setVerticalScrollBarPolicy(lines > m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The frame and the document margin count twice, for top and bottom. With a frame of 1, a
    // margin of 4 and a line spacing of 17, two lines make 10 + 34 = 44.
    const int frame = 2 * frameWidth() + int(2 * document()->documentMargin());
    setFixedHeight(frame + m_shownLines * fontMetrics().lineSpacing());
}

void GrowingTextField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // Setting the height can itself cause a resize and bring control back here; it ends once fit()
    // arrives at the same height again.
    fit();
}

void GrowingTextField::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}

void GrowingTextField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With Shift held, or with submitting off, the key falls through to the base class, which
    // breaks the line.
    if (enter && m_returnSubmits && !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT submitted();
        return;
    }
    if (event->key() == Qt::Key_Escape)
        Q_EMIT escapePressed();
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace tavorn
