/*
 * Makes the title editor as tall as its wrapped text. heightFor lays the text out on its own, and
 * the size hints and heightForWidth all take their height from it. Changes of text or font call
 * updateGeometry, which makes the parent layout ask for those sizes again; scroll bars stay off.
 */
#include "editor/TitleField.h"

#include <QEvent>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Room for the caret below the last line.
constexpr int caretRoom = 4;

} // namespace

TitleField::TitleField(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    connect(this, &QPlainTextEdit::textChanged, this, &QWidget::updateGeometry);
}

int TitleField::heightFor(const QString &text, const QFont &font, int width)
{
    // Empty text is measured as a space so that an empty title still has the height of one line.
    QTextLayout layout(text.isEmpty() ? u" "_s : text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of 0 or less, possible before the first layout, is raised to 1.
        line.setLineWidth(qMax(1, width));
        height += line.height();
    }
    layout.endLayout();
    // Rounded up so the last line is not cut: 33.2 becomes 34, plus 4 for the caret makes 38.
    return int(std::ceil(height)) + caretRoom;
}

int TitleField::heightForWidth(int width) const
{
    return heightFor(toPlainText(), font(), width);
}

QSize TitleField::sizeHint() const
{
    const int width = QPlainTextEdit::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize TitleField::minimumSizeHint() const
{
    // One line of text is the least height, while the width may shrink to nothing.
    return {0, heightFor(QString(), font(), 1)};
}

void TitleField::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace tavorn
