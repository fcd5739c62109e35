/*
 * Swaps a button for a small title editor and back, with setAdding as the one switch between the
 * two. Return and the save button both lead to save, which emits the title and leaves the editor
 * open for the next one; Escape and "Cancelar" close it through setAdding. Storing the title is
 * left to whoever listens to submitted.
 */
#include "tasks/QuickAddField.h"

#include "pages/ListText.h"
#include "platform/Text.h"
#include "tasks/BareField.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

QuickAddField::QuickAddField(const Texts &texts, QWidget *parent) : QWidget(parent)
{
    auto *layout = Box::column(this, 0);

    m_button = new StyledButton(HoverButtonStyle(), QString(), this);
    m_button->setObjectName(u"add"_s + texts.noun);
    m_button->setFixedHeight(30);
    m_button->setToolTip(texts.toolTip);
    m_button->setAccessibleName(texts.accessibleName);
    auto *label = Box::row(m_button, 8, {8, 0, 8, 0});
    label->addWidget(new SymbolView(u"plus"_s, 11, Theme::textMuted, m_button));
    label->addWidget(new ListText(texts.label, {.size = 12, .color = Theme::textMuted}, m_button));
    label->addStretch(1);
    connect(m_button, &StyledButton::clicked, this, [this] { setAdding(true); });
    layout->addWidget(m_button);

    m_editor = makeEditor(texts);
    layout->addWidget(m_editor);
    // The editor is built at once and starts hidden, so setAdding and save can rely on m_field and
    // m_save from the end of construction.
    m_editor->hide();
}

QWidget *QuickAddField::makeEditor(const Texts &texts)
{
    auto *editorWidget = new QWidget(this);
    QString noun = texts.noun;
    // The first letter is lowered for the editor's name alone: "Idea" gives "ideaEditor" but
    // "addIdea". An empty noun has no first letter to index.
    if (!noun.isEmpty())
        noun[0] = noun[0].toLower();
    editorWidget->setObjectName(noun + u"Editor"_s);
    auto *editor = Box::column(editorWidget, 8);
    auto *box = new RoundedBox(Theme::raised, 1, Theme::primary, 0.5, 8, editorWidget);
    auto *boxLayout = Box::column(box, Box::styleSpacing, {10, 10, 10, 10});
    m_field = new GrowingTextField(4, box);
    m_field->setObjectName(u"new"_s + texts.noun + u"Title"_s);
    m_field->setPlaceholderText(texts.placeholder);
    makeBareField(m_field, Theme::text);
    boxLayout->addWidget(m_field);
    editor->addWidget(box);

    auto *buttons = new QWidget(editorWidget);
    auto *buttonRow = Box::row(buttons, 8);
    m_save = new StyledButton(AccentButtonStyle(), u"Añadir"_s, buttons);
    m_save->setObjectName(u"save"_s + texts.noun);
    m_save->setToolTip(texts.saveToolTip);
    // The field starts empty and textChanged has not fired yet, so the disabled state is set by
    // hand.
    m_save->setEnabled(false);
    connect(m_save, &StyledButton::clicked, this, &QuickAddField::save);
    buttonRow->addWidget(m_save);
    auto *cancel = new StyledButton(LinkButtonStyle(), u"Cancelar"_s, buttons);
    cancel->setObjectName(u"cancel"_s + texts.noun);
    cancel->setToolTip(texts.cancelToolTip);
    followTheme(cancel, [cancel] {
        QPalette palette = cancel->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::textMuted));
        cancel->setPalette(palette);
        cancel->setFont(Theme::font(12));
    });
    connect(cancel, &StyledButton::clicked, this, [this] { setAdding(false); });
    buttonRow->addWidget(cancel);
    buttonRow->addStretch(1);
    editor->addWidget(buttons);

    // The trimmed text only decides whether the button is enabled: three spaces keep it off, and
    // save sends the text as typed.
    connect(m_field, &QPlainTextEdit::textChanged, this,
            [this] { m_save->setEnabled(!Text::trimWhitespace(m_field->text()).isEmpty()); });
    connect(m_field, &GrowingTextField::submitted, this, &QuickAddField::save);
    connect(m_field, &GrowingTextField::escapePressed, this, [this] { setAdding(false); });
    return editorWidget;
}

void QuickAddField::setAdding(bool adding)
{
    m_adding = adding;
    // Closing throws the draft away, and the textChanged this causes also disables the save button
    // for the next opening.
    if (!adding)
        m_field->clear();
    m_button->setVisible(!adding);
    m_editor->setVisible(adding);
    if (adding)
        m_field->setFocus(Qt::OtherFocusReason);
}

void QuickAddField::save()
{
    // The text is copied before the field is cleared, and the signal goes out last, so a listener
    // finds the field already empty and may close the editor with setAdding without losing the
    // title.
    const QString title = m_field->text();
    m_field->clear();
    m_field->setFocus(Qt::OtherFocusReason);
    Q_EMIT submitted(title);
}

} // namespace tavorn
