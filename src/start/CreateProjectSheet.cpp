/*
 * Builds the sheet's widgets once and then keeps them in step with a freshly computed model. The
 * constructor lays out header, stack choice, details and footer; these fill the member pointers
 * that refresh() writes to, so they must come before its first call. Typing and state signals post
 * a redraw through m_redraw, while choose() refreshes directly. refresh() computes the model from
 * the state, the chosen stack and the typed name, and replaces the cards only when they differ.
 * create() refreshes once more, checks the result, starts the task and dismisses the sheet.
 */
#include "start/CreateProjectSheet.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "model/BuildBrief.h"
#include "platform/DetachedTask.h"
#include "start/ProjectState.h"
#include "start/StartWidgets.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/Hairline.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedFace.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/ValueLabel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A line of what will be made: its label, then the value at the far end.
QHBoxLayout *madeLine(const QString &label, QWidget *value, QWidget *parent)
{
    // The row has no parent yet: the caller must add it to a layout or set it on a widget, which
    // then takes it over.
    auto *row = Box::row(nullptr, 8);
    row->addWidget(themedLabel(label, 0, QFont::Normal, Theme::textMuted, parent));
    row->addStretch(1);
    row->addWidget(value);
    return row;
}

ElidedLabel *fixedValue(const QString &text, QWidget *parent)
{
    ElidedLabel *label = valueLabel(parent);
    label->setFullText(text);
    return label;
}

} // namespace

// The recommended stack starts out chosen. m_stack is set from it only here, so a recommendation
// that changes while the sheet is open moves the badge but not the choice.
CreateProjectSheet::CreateProjectSheet(AppState &state, const Product &product, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_product(product),
      m_stack(state.project().recommendedStack().stack),
      m_redraw(this, [this] { refresh(); })
{
    setObjectName(u"createProjectSheet"_s);
    setFixedWidth(640);
    auto *column = Box::column(this, 0);
    column->addWidget(header());
    column->addWidget(stackChoice());
    column->addWidget(whatIsMade());
    column->addWidget(new Hairline(this));
    column->addWidget(footer());

    // Set before textChanged is connected, so filling in the suggested name posts no redraw; the
    // refresh() further down reads it.
    m_name->setText(BuildBrief::slugify(product.name));
    connect(m_name, &QLineEdit::textChanged, this, [this] { m_redraw.post(); });
    // Return creates while the button is on; Escape closes the dialog.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // Qt tells the main Return key from the keypad's Enter, hence two shortcuts. Neither is
        // switched off with the button: create() checks the model itself and does nothing while
        // something blocks it.
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &CreateProjectSheet::create);
    }
    const auto later = [this] { m_redraw.post(); };
    connect(&state.ai(), &AIState::pmJobChanged, this, later);
    connect(&state.ai(), &AIState::claudeStatusChanged, this, later);
    connect(&state.ai(), &AIState::claudeUsageChanged, this, later);
    connect(&state, &AppState::storePagesChanged, this, later);
    followTheme(this, [this] { setFont(Theme::font(13)); });
    refresh();

    // Without a status the model keeps the creation off, so the sheet asks for one itself. The
    // connection to claudeStatusChanged above redraws the sheet when that signal comes.
    if (!state.ai().claudeStatus())
        startDetached(this, state.ai().refreshClaudeStatus(), logFailure(u"ver el estado de Claude Code"_s));
}

QDialog *CreateProjectSheet::present(QWidget *window, AppState &state, const Product &product)
{
    QDialog *dialog = makeSheet(window, new CreateProjectSheet(state, product));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once instead of waiting for the dialog to end, so the caller gets a dialog
    // that is still showing. As it is deleted on close, a caller that keeps the pointer needs
    // something like QPointer to notice.
    dialog->open();
    return dialog;
}

QWidget *CreateProjectSheet::header()
{
    auto *header = new QWidget(this);
    auto *column = Box::column(header, 6, {24, 24, 24, 24});
    QLabel *title
        = themedLabel(u"Crear el proyecto de "_s + m_product.name, 18, QFont::DemiBold, Theme::textStrong, header);
    title->setObjectName(u"createProjectTitle"_s);
    // QLabel guesses the format by default; plain text keeps a product name that looks like markup
    // from being rendered as such.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(wrappedLabel(u"Tavorn ha leído tus specs y lo aprendido en Research. Esto propone:"_s, 0,
                                   QFont::Normal, Theme::textMuted, header));
    return header;
}

QWidget *CreateProjectSheet::stackChoice()
{
    auto *choice = new QWidget(this);
    auto *column = Box::column(choice, 8, {24, 0, 24, 0});
    column->addWidget(themedLabel(u"QUÉ ES"_s, 11, QFont::DemiBold, Theme::textFaint, choice));
    // Stays empty here. The cards depend on the model, so the first refresh() adds them.
    m_cards = Box::column(nullptr, 8);
    column->addLayout(m_cards);
    return choice;
}

// Makes one card from scratch for the state it is given. Nothing in it is updated later: when the
// choice or the recommendation changes, refresh() throws the cards away and calls this again for
// each stack.
QWidget *CreateProjectSheet::stackCard(const CreateProjectSheetModel::Card &card)
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), this);
    button->setObjectName(u"stack-"_s + card.stack.id());
    // The card fills the width and grows with its wrapped lines.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    button->setSizePolicy(policy);
    button->setToolTip(card.stack.detail());
    button->setAccessibleName(card.stack.title());
    auto *layout = Box::column(button);
    RoundedFace::Paint paint{Theme::selected, card.chosen ? 1.0 : 0.0, card.chosen ? Theme::primary : Theme::border,
                             card.chosen ? 0.6 : 1.0, 10};
    auto *face = new RoundedFace(paint, button);
    layout->addWidget(face);
    auto *column = Box::column(face, 4, {12, 12, 12, 12});
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new SymbolView(card.chosen ? u"largecircle.fill.circle"_s : u"circle"_s, 13,
                                  card.chosen ? Theme::primary : Theme::textFaint, face));
    top->addWidget(StartWidgets::passive(themedLabel(card.stack.title(), 0, QFont::DemiBold, Theme::textStrong, face)));
    if (card.recommended) {
        QLabel *badge = themedLabel(u"Recomendada"_s, 11, QFont::DemiBold, Theme::accent, face);
        badge->setObjectName(u"recommended"_s);
        top->addWidget(StartWidgets::passive(badge));
    }
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(
        StartWidgets::passive(wrappedLabel(card.stack.detail(), 12, QFont::Normal, Theme::textBody, face)));
    if (card.why) {
        QLabel *why = wrappedLabel(*card.why, 12, QFont::Normal, Theme::textMuted, face);
        why->setObjectName(u"why"_s);
        column->addWidget(StartWidgets::passive(why));
    }
    // The lambda keeps its own copy of the stack, because card refers into the model of the
    // refresh() under way and the button outlives that call.
    const ProjectStack stack = card.stack;
    connect(button, &QAbstractButton::clicked, this, [this, stack] { choose(stack); });
    return button;
}

QWidget *CreateProjectSheet::whatIsMade()
{
    auto *made = new QWidget(this);
    auto *column = Box::column(made, 8, {24, 24, 24, 24});

    auto *repository = new QWidget(made);
    auto *field = Box::row(repository, 6);
    m_name = new QLineEdit(repository);
    m_name->setObjectName(u"repositoryName"_s);
    m_name->setPlaceholderText(u"nombre"_s);
    m_name->setFixedWidth(200);
    field->addWidget(m_name);
    field->addWidget(themedLabel(u"· privado"_s, 0, QFont::Normal, Theme::textMuted, repository));
    column->addLayout(madeLine(u"Repositorio"_s, repository, made));

    m_folder = valueLabel(made);
    m_folder->setObjectName(u"projectFolder"_s);
    column->addLayout(madeLine(u"Carpeta"_s, m_folder, made));
    column->addLayout(madeLine(
        u"Base del código"_s,
        fixedValue(u"estructura, estilos de los bocetos y una pantalla vacía por spec del MVP"_s, made), made));
    column->addLayout(madeLine(u"Queda como decisión"_s,
                               fixedValue(u"Tecnología de "_s + m_product.name + u", con su porqué"_s, made), made));

    // Label and value share a widget of their own so that refresh() can hide the whole line when
    // the model has no plan; a bare layout cannot be hidden. The warning below is wrapped for the
    // same reason.
    m_planLine = new QWidget(made);
    m_plan = valueLabel(m_planLine);
    m_plan->setObjectName(u"planLine"_s);
    m_planLine->setLayout(madeLine(u"Tu plan de Claude"_s, m_plan, m_planLine));
    column->addWidget(m_planLine);

    m_warning = new QWidget(made);
    m_warning->setObjectName(u"researchWarning"_s);
    auto *warning = Box::row(m_warning, 6);
    // Aligned to the top so that the sign stays beside the first line when the text wraps.
    warning->addWidget(new SymbolView(u"exclamationmark.triangle"_s, 12, Theme::accent, m_warning), 0, Qt::AlignTop);
    warning->addWidget(wrappedLabel(u"Aún no has hablado con nadie en Research: construirás sobre suposiciones."_s, 12,
                                    QFont::Normal, Theme::accent, m_warning),
                       1);
    column->addWidget(m_warning);
    return made;
}

QWidget *CreateProjectSheet::footer()
{
    auto *footer = new QWidget(this);
    auto *row = Box::row(footer, 8, {16, 16, 16, 16});
    m_footerNote = wrappedLabel(QString(), 12, QFont::Normal, Theme::textFaint, footer);
    m_footerNote->setObjectName(u"createProjectNote"_s);
    // The stretch gives the note the width that the two buttons leave.
    row->addWidget(m_footerNote, 1);
    auto *cancel = new StyledButton(QuietButtonStyle(false), u"Cancelar"_s, footer);
    cancel->setObjectName(u"cancelCreateProject"_s);
    cancel->setToolTip(u"No crear el proyecto"_s);
    connect(cancel, &QAbstractButton::clicked, this, [this] { dismissSheet(this); });
    row->addWidget(cancel, 0, Qt::AlignVCenter);
    m_create = new StyledButton(QuietButtonStyle(true), u"Crear el proyecto"_s, footer);
    m_create->setObjectName(u"confirmCreateProject"_s);
    connect(m_create, &QAbstractButton::clicked, this, &CreateProjectSheet::create);
    row->addWidget(m_create, 0, Qt::AlignVCenter);
    return footer;
}

void CreateProjectSheet::choose(ProjectStack stack)
{
    m_stack = stack;
    refresh();
}

void CreateProjectSheet::refresh()
{
    m_redraw.done();
    const CreateProjectSheetModel model = CreateProjectSheetModel::of(m_state, m_product, m_stack, m_name->text());
    // Typing a name changes the folder and perhaps the blocker but not the cards, so the existing
    // buttons stay and keep their focus. A new choice changes the chosen flag of two cards and
    // rebuilds them all. The isEmpty() test makes the first call build them whatever m_shown
    // holds.
    if (model.cards != m_shown.cards || m_cards->isEmpty()) {
        while (QLayoutItem *item = m_cards->takeAt(0)) {
            // Later: the click that chose a stack comes from inside its card.
            if (QWidget *old = item->widget()) {
                // The old card lives on until control is back in the event loop, so it is hidden
                // now or it would show together with its replacement.
                old->hide();
                old->deleteLater();
            }
            // takeAt() hands the item over to the caller. Deleting it does not delete the widget
            // it held, which is why that is dealt with separately above.
            delete item;
        }
        for (const CreateProjectSheetModel::Card &card : model.cards)
            m_cards->addWidget(stackCard(card));
    }
    // Only after the comparison above, which needs the previous cards. create() reads its verdict
    // from this copy.
    m_shown = model;
    m_folder->setFullText(model.folder);
    m_planLine->setVisible(model.plan.has_value());
    m_plan->setFullText(model.plan.value_or(QString()));
    m_warning->setVisible(model.researchWarning);
    m_create->setEnabled(model.canCreate());
    m_create->setToolTip(model.createHelp);
    m_footerNote->setText(model.footer);
    // noGh is the one blocker for which the model writes a different footer, so only then does the
    // note stand out.
    setLabelColor(m_footerNote,
                  model.blocker == CreateProjectSheetModel::Blocker::noGh ? Theme::accent : Theme::textFaint);
}

void CreateProjectSheet::create()
{
    // A posted redraw may still be waiting, which would leave m_shown behind the typed name or the
    // state. Refreshing first makes the check below use the current values.
    refresh();
    if (!m_shown.canCreate())
        return;
    AppState &state = m_state;
    const QString why = CreateProjectSheetModel::reason(state, m_stack);
    // The task is started on the state and not on this sheet, which is dismissed on the next line
    // and need not exist while the creation runs.
    startStateTask(state, state.project().createProject(m_stack, m_name->text(), why));
    dismissSheet(this);
}

} // namespace tavorn
