/*
 * Builds the new-product form and passes the user's choice of start to a ProductFormModel, which
 * does the creating. Clicks and typing call the model; its changed() signal brings refresh(),
 * which sets what is visible, enabled or in error from the model alone, so the handlers leave
 * those properties to it. Creations run as detached coroutines, one at a time, and the controls
 * that would start another are disabled meanwhile. The optional onDone callback is shared by the
 * model, the cancel button and the Escape key.
 */
#include "start/ProductForm.h"

#include "ai/AIState.h"
#include "ai/RepoFolderPanel.h"
#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "start/EngineLine.h"
#include "start/ProductFormModel.h"
#include "start/ProductStart.h"
#include "start/StartWidgets.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedFace.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A start card: a title, what it does and what it produces, on a raised face
// outlined in the accent when highlighted. The whole card is the button.
StyledButton *card(const QString &title, const QString &text, const QString &produces, bool highlighted,
                   QWidget *parent)
{
    // The button has no text of its own, as labels inside the face show it, so the title is also
    // given as the accessible name for screen readers.
    auto *button = new StyledButton(LinkButtonStyle(), {}, parent);
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *outer = Box::column(button);
    RoundedFace::Paint paint{Theme::raised, 0.55, Theme::border, 1.0, 10};
    if (highlighted) {
        paint.outline = Theme::accent;
        paint.outlineOpacity = 0.45;
    }
    auto *face = new RoundedFace(paint, button);
    face->setMinimumHeight(150);
    outer->addWidget(face);
    auto *column = Box::column(face, 8, {18, 18, 18, 18});
    column->addWidget(StartWidgets::passive(wrappedLabel(title, 14, QFont::DemiBold, Theme::textStrong, face)));
    column->addWidget(StartWidgets::passive(wrappedLabel(text, 13, QFont::Normal, Theme::textMuted, face)));
    column->addSpacing(4);
    column->addWidget(StartWidgets::passive(wrappedLabel(produces, 12, QFont::Normal, Theme::textFaint, face)));
    // Keeps the text at the top when the other card is taller and this one is stretched to the
    // row's height.
    column->addStretch(1);
    return button;
}

} // namespace

// onDone is copied into the model, not moved, because the constructor body still tests it and
// copies it into the cancel handlers. The model is a child of the form and dies with it, so its
// coroutines have to cope with both going away halfway.
ProductForm::ProductForm(AppState &state, std::function<void()> onDone, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_model(new ProductFormModel(state, onDone, this)),
      m_chooseFolder(&RepoFolderPanel::choose)
{
    auto *layout = Box::column(this, 18);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(6);
    QLabel *title = themedLabel(u"Nuevo producto"_s, 0, QFont::Normal, Theme::textStrong, this);
    title->setObjectName(u"formTitle"_s);
    // Letter spacing belongs to the QFont that setFont() replaces, so the callback builds the
    // whole font again.
    followTheme(title, [title] {
        QFont font = Theme::font(26, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
        title->setFont(font);
    });
    heading->addWidget(title);
    WrappedText *intro
        = StartWidgets::paragraph(u"Soy Tavorn. Te acompaño como un PM: documento tu producto, reviso lo que "
                                  "escribes y te aviso de lo que falta. ¿Por dónde empezamos?"_s,
                                  13, Theme::textMuted, this);
    intro->setObjectName(u"formIntro"_s);
    heading->addWidget(intro);
    layout->addLayout(heading);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(16);
    m_productCard
        = card(u"Tengo un producto"_s,
               u"Conecta su repo de GitHub. Leo el código y escribo la documentación de lo que ya existe."_s,
               u"Specs de lo hecho · decisiones · Visión general · versiones · tus primeros avisos"_s, true, this);
    m_productCard->setObjectName(u"existingCard"_s);
    m_ideaCard = card(u"Tengo una idea"_s,
                      u"Te acompaño de la idea a la primera versión: preguntas de PM, research, diseño y código. El "
                      "nombre puede esperar."_s,
                      u"Idea · research · MVP · proyecto · lanzar"_s, false, this);
    m_ideaCard->setObjectName(u"ideaCard"_s);
    // No alignment: an aligned item is asked its height for the whole row's
    // width, too little for its wrapped text; both cards take the row's height.
    cards->addWidget(m_productCard, 1);
    cards->addWidget(m_ideaCard, 1);
    layout->addLayout(cards);
    // Captured by value in both click handlers, since this local ends with the constructor while
    // the buttons live on. It passes no continuation, so create() leaves it to
    // ProjectState::begin() to set the new product going.
    const auto createWith = [this](ProductStart start) {
        startDetached(this, m_model->create(start), logFailure(u"el producto no se pudo crear"_s));
    };
    connect(m_productCard, &QAbstractButton::clicked, this, [createWith] { createWith(ProductStart::existing); });
    connect(m_ideaCard, &QAbstractButton::clicked, this, [createWith] { createWith(ProductStart::idea); });

    m_folderLink
        = StartWidgets::linkButton(u"¿No está en GitHub? Elige una carpeta"_s,
                                   u"Documenta desde una carpeta de este ordenador"_s, Theme::textFaint, 12, this);
    m_folderLink->setObjectName(u"folderLink"_s);
    connect(m_folderLink, &QAbstractButton::clicked, this, &ProductForm::chooseFolder);
    layout->addWidget(m_folderLink, 0, Qt::AlignLeft);
    layout->addWidget(new EngineLine(state, this));

    m_blankLink = StartWidgets::linkButton(u"Empezar en blanco, escribiendo yo"_s,
                                           u"Escribe tus specs, decisiones, versiones y guías a mano; el PM lo activas "
                                           "cuando quieras"_s,
                                           Theme::textFaint, 0, this);
    m_blankLink->setObjectName(u"blankLink"_s);
    // The handler reads m_name when clicked, so it can be connected before the field is made
    // below. chooseBlank() emits changed() during the call, and refresh() has therefore shown the
    // row by the time the field takes the focus.
    connect(m_blankLink, &QAbstractButton::clicked, this, [this] {
        m_model->chooseBlank();
        m_name->setFocus();
    });
    layout->addWidget(m_blankLink, 0, Qt::AlignLeft);

    m_blankRow = new QWidget(this);
    auto *rowLayout = Box::row(m_blankRow, 8);
    m_name = new QLineEdit(m_blankRow);
    m_name->setObjectName(u"productName"_s);
    m_name->setPlaceholderText(u"Nombre del producto"_s);
    m_name->setAccessibleName(u"Nombre del producto"_s);
    m_create = new StyledButton(QuietButtonStyle(true), u"Crear"_s, m_blankRow);
    m_create->setObjectName(u"createProduct"_s);
    m_create->setToolTip(u"Crear el producto en blanco"_s);
    rowLayout->addWidget(m_name, 1);
    rowLayout->addWidget(m_create);
    layout->addWidget(m_blankRow);
    // Each edit reaches the model, and its changed() updates the create button: with only spaces
    // typed, the trimmed name is empty and the button stays disabled.
    connect(m_name, &QLineEdit::textChanged, m_model, &ProductFormModel::setName);
    connect(m_name, &QLineEdit::returnPressed, this, &ProductForm::submitBlank);
    connect(m_create, &QAbstractButton::clicked, this, &ProductForm::submitBlank);

    m_errorLabel = wrappedLabel(QString(), 0, QFont::Normal, Theme::red, this);
    m_errorLabel->setObjectName(u"productError"_s);
    followTheme(m_errorLabel, [label = m_errorLabel] { label->setFont(Theme::font(Theme::TextStyle::callout)); });
    layout->addWidget(m_errorLabel);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_savingRow = new QWidget(this);
    auto *savingLayout = Box::row(m_savingRow, 8);
    savingLayout->addWidget(new Spinner(14, m_savingRow));
    savingLayout->addWidget(themedLabel(u"Creando…"_s, 0, QFont::Normal, Theme::textMuted, m_savingRow));
    bottom->addWidget(m_savingRow);
    bottom->addStretch(1);
    // An empty std::function throws when called, so the button and the shortcut exist only when
    // there is something to call.
    if (onDone) {
        auto *cancel = new StyledButton(QuietButtonStyle(false), u"Cancelar"_s, this);
        cancel->setObjectName(u"cancel"_s);
        cancel->setToolTip(u"No crear el producto"_s);
        connect(cancel, &QAbstractButton::clicked, this, [onDone] { onDone(); });
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, [onDone] { onDone(); });
        bottom->addWidget(cancel);
    }
    layout->addLayout(bottom);

    connect(m_model, &ProductFormModel::changed, this, &ProductForm::refresh);
    // Sets the first state: no blank start chosen, no error and nothing being saved, so those rows
    // begin hidden. Every widget above has to exist by now.
    refresh();
}

void ProductForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events recur when a form is hidden and shown again; the flag limits each form to one
    // look at the status, even if that look finds it already known.
    if (m_statusAsked)
        return;
    m_statusAsked = true;
    // The engine line and the idea start read the engine's status.
    AIState &ai = m_state.ai();
    if (!ai.claudeStatus())
        startDetached(&ai, ai.refreshClaudeStatus(), logFailure(u"el estado de Claude Code no se pudo leer"_s));
}

// Rewrites each property from the model, so it can run any number of times. The create button
// needs no saving test here because canCreateBlank() includes it.
void ProductForm::refresh()
{
    const bool saving = m_model->saving();
    m_productCard->setEnabled(!saving);
    m_ideaCard->setEnabled(!saving);
    m_folderLink->setEnabled(!saving);
    m_blankLink->setVisible(!m_model->blank());
    m_blankRow->setVisible(m_model->blank());
    m_create->setEnabled(m_model->canCreateBlank());
    m_errorLabel->setVisible(m_model->error().has_value());
    m_errorLabel->setText(m_model->error().value_or(QString()));
    m_savingRow->setVisible(saving);
}

void ProductForm::submitBlank()
{
    // Return in the name field arrives here even while the create button is disabled, so the
    // condition is tested again.
    if (!m_model->canCreateBlank())
        return;
    startDetached(this, m_model->create(ProductStart::blank), logFailure(u"el producto no se pudo crear"_s));
}

void ProductForm::chooseFolder()
{
    // Tested before the panel opens: create() would drop the call anyway, but only after the user
    // had picked a folder.
    if (m_model->saving())
        return;
    const auto folder = m_chooseFolder(std::nullopt);
    if (!folder)
        return;
    startDetached(this, m_model->createFromFolder(*folder), logFailure(u"el producto no se pudo crear"_s));
}

} // namespace tavorn
