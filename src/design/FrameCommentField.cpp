/*
 * Puts a growing text field into a rounded box and changes what Return does in it. An event filter
 * on the field takes plain Return before the field sees it; the owner then fills the field through
 * show. The struct only points at the widgets: the box belongs to the parent and the field to the
 * box.
 */
#include "design/FrameCommentField.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Plain Return writes a line break; Ctrl+Return reaches the field, which
// submits it.
class ReturnBreaksLine final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Return with Ctrl or Shift is left to the field, and the keypad's Enter counts as Return. The
    // cast holds only while the filter sits on a GrowingTextField.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            return false;
        static_cast<GrowingTextField *>(watched)->insertPlainText(u"\n"_s);
        return true;
    }
};

} // namespace

FrameCommentField FrameCommentField::make(int maxLines, bool panelFill, QWidget *parent)
{
    FrameCommentField made;
    made.box = new RoundedBox(panelFill ? Theme::panel : Theme::raised, 1, Theme::borderStrong, 1, 6, parent);
    auto *layout = Box::column(made.box, Box::styleSpacing, {8, 8, 8, 8});
    made.field = new GrowingTextField(maxLines, made.box);
    made.field->setMinimumLines(2);
    made.field->setFrameShape(QFrame::NoFrame);
    made.field->viewport()->setAutoFillBackground(false);
    made.field->installEventFilter(new ReturnBreaksLine(made.field));
    // The callback outlives this function, so it captures the widget's pointer and not the local
    // struct.
    GrowingTextField *field = made.field;
    followTheme(field, [field] {
        field->setFont(Theme::font(13));
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::color(Theme::text));
        palette.setColor(QPalette::PlaceholderText, Theme::color(Theme::textFaint));
        field->setPalette(palette);
    });
    layout->addWidget(made.field);
    return made;
}

void FrameCommentField::show(const QString &text, const QString &placeholder)
{
    // The placeholder is set either way, as it does not touch the cursor.
    if (field->toPlainText() != text)
        field->setPlainText(text);
    field->setPlaceholderText(placeholder);
}

} // namespace tavorn
