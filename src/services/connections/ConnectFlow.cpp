/*
 * Builds the widgets of both steps and of the connected view once, then shows or hides them and
 * refills their texts as the model changes. Input goes one way: edits and clicks call the model,
 * directly or through start() for the asynchronous actions. Results come back the other way: the
 * model's changed() runs refresh(), which takes a new face and brings the widgets in line with it.
 * The list's rows and the section's own widgets are the exception, made and dropped on demand by
 * refreshRows() and refreshViews().
 */
#include "services/connections/ConnectFlow.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "services/connections/ChoiceRow.h"
#include "services/connections/ConnectFlowModel.h"
#include "services/connections/FlowStep.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/FieldReturn.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SubmitField.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int listHeight = 220;
constexpr int rowHeight = 40;
constexpr int rowSpacing = 4;

QHBoxLayout *row(QWidget *widget, int spacing)
{
    auto *layout = Box::row(widget, spacing);
    return layout;
}

QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = Box::column(widget, spacing);
    return layout;
}

QLabel *callout(ColorPair color, QWidget *parent)
{
    QLabel *label = makeLabel(QString(), {Theme::baseSize(Theme::TextStyle::callout), color}, parent);
    label->setWordWrap(true);
    return label;
}

// Keeps the style's horizontal policy but fixes the vertical one, so a button does not grow with a
// taller neighbour in its row.
StyledButton *button(const ButtonStyle &style, const QString &text, const QString &name, const QString &toolTip,
                     QWidget *parent)
{
    auto *button = new StyledButton(style, text, parent);
    button->setObjectName(name);
    button->setSizePolicy(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    return button;
}

QLineEdit *field(const QString &name, QWidget *parent)
{
    auto *edit = new SubmitField(parent);
    edit->setObjectName(name);
    edit->setClearButtonEnabled(false);
    return edit;
}

// The connected name, a link when there is an address.
QString nameText(const QString &name, const std::optional<QUrl> &link)
{
    // The label shows rich text, so the plain name must be escaped as well; otherwise a name such
    // as "a<b" would be read as markup.
    if (!link)
        return name.toHtmlEscaped();
    // One arg() call with three values fills the places in a single pass, so a sequence such as
    // %20 in the encoded address is not taken for a place. The colour is written into the text,
    // which is why the text has to be built again when the theme changes.
    return u"<a href=\"%1\" style=\"text-decoration:none; color:%2\">%3</a>"_s.arg(
        link->toString(QUrl::FullyEncoded).toHtmlEscaped(), Theme::color(Theme::accent).name(), name.toHtmlEscaped());
}

// Joins all that a row displays, plus its id, into one string, so two lists can be compared
// without keeping a copy of the old one. Control characters separate the parts, which keeps "ab" +
// "c" apart from "a" + "bc". A missing subtitle gets a mark of its own and so differs from an
// empty one.
QString rowsKey(const QList<ConnectFlowChoice> &choices)
{
    QString key;
    for (const ConnectFlowChoice &choice : choices)
        key += choice.id + u'\x1f' + choice.title + u'\x1f' + choice.subtitle.value_or(u"\x1e"_s) + u'\x1f'
            + (choice.locked ? u'1' : u'0') + u'\x1d';
    return key;
}

} // namespace

ConnectFlow::ConnectFlow(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(new ConnectFlowModel(state, this))
{
    auto *layout = column(this, 18);
    m_connectedView = makeConnectedView();
    layout->addWidget(m_connectedView);
    m_steps = new QWidget(this);
    m_steps->setObjectName(u"steps"_s);
    auto *steps = column(m_steps, 18);
    // The step contents are created without a parent and handed to their FlowStep. Building them
    // also sets the member pointers that refresh() uses.
    m_accountStep = new FlowStep(1, makeAccountStep(), m_steps);
    m_accountStep->setObjectName(u"accountStep"_s);
    m_pickStep = new FlowStep(2, makePickStep(), m_steps);
    m_pickStep->setObjectName(u"pickStep"_s);
    steps->addWidget(m_accountStep);
    steps->addWidget(m_pickStep);
    layout->addWidget(m_steps);

    m_errorRow = new QWidget(this);
    auto *errorLine = row(m_errorRow, 6);
    errorLine->addWidget(new SymbolView(u"exclamationmark.triangle.fill"_s, 12, Theme::red, m_errorRow), 0,
                         Qt::AlignTop);
    m_error = callout(Theme::red, m_errorRow);
    m_error->setObjectName(u"error"_s);
    errorLine->addWidget(m_error, 1);
    layout->addWidget(m_errorRow);

    // Connected last, because refresh() touches nearly every widget made above and needs all of
    // them to exist. A theme change runs the same function, since the link's colour is fixed when
    // its text is built.
    connect(m_model, &ConnectFlowModel::changed, this, &ConnectFlow::refresh);
    followTheme(this, [this] { refresh(); });
}

// The view keeps no copy; refresh() and the click handlers read the parameters from the model when
// they need them.
void ConnectFlow::setParameters(Parameters parameters)
{
    m_model->setParameters(std::move(parameters));
}

// Signal handlers cannot await, so the model's tasks are started here and left to run on their
// own, with a failure going to the log under this label.
void ConnectFlow::start(QCoro::Task<void> task)
{
    startDetached(this, std::move(task), logFailure(u"la conexión del servicio"_s));
}

QWidget *ConnectFlow::makeConnectedView()
{
    auto *view = new QWidget(this);
    view->setObjectName(u"connectedView"_s);
    auto *layout = column(view, 14);

    auto *box = new RoundedBox(Theme::green, 0.08, Theme::green, 0.25, 10, view);
    auto *boxRow = row(box, 12);
    boxRow->setContentsMargins(14, 14, 14, 14);
    boxRow->addWidget(new SymbolView(u"checkmark.circle.fill"_s, 22, Theme::green, box));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(u"Conectado"_s, LabelLook::secondary(), box));
    m_connectedName = themedLabel(QString(), 15, QFont::DemiBold, Theme::textStrong, box);
    m_connectedName->setObjectName(u"connectedName"_s);
    // Set explicitly, so that a name without a link is read as rich text too and its escapes are
    // turned back into characters.
    m_connectedName->setTextFormat(Qt::RichText);
    m_connectedName->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label does not open links by itself; it reports them, and they go through the
    // application state like the other addresses of this view. Strict parsing fits because
    // nameText() wrote the address fully encoded.
    connect(m_connectedName, &QLabel::linkActivated, this,
            [this](const QString &link) { m_state.openURL(QUrl(link, QUrl::StrictMode)); });
    texts->addWidget(m_connectedName);
    boxRow->addLayout(texts);
    boxRow->addStretch(1);
    auto *change = button(QuietButtonStyle(), u"Cambiar"_s, u"change"_s, u"Elegir otro de la lista"_s, box);
    connect(change, &QAbstractButton::clicked, m_model, &ConnectFlowModel::change);
    boxRow->addWidget(change);
    auto *disconnect = button(QuietButtonStyle(), u"Desconectar"_s, u"disconnectProduct"_s,
                              u"Quitar este servicio del producto, en todos tus ordenadores"_s, box);
    // Takes the service off the product and runs as a task, unlike disconnectAccount() below,
    // which concerns this computer's permission and is called directly.
    connect(disconnect, &QAbstractButton::clicked, this, [this] { start(m_model->disconnectProduct()); });
    boxRow->addWidget(disconnect);
    layout->addWidget(box);

    // An empty place for the section's own widget, which refreshViews() puts in while the
    // connected view is shown.
    m_extraSlot = new QWidget(view);
    column(m_extraSlot, 0);
    layout->addWidget(m_extraSlot);

    auto *accountLine = new QWidget(view);
    accountLine->setObjectName(u"accountLine"_s);
    auto *line = row(accountLine, 6);
    const double callout = Theme::baseSize(Theme::TextStyle::callout);
    m_accountSymbol = new SymbolView(u"person.crop.circle"_s, callout, Theme::textFaint, accountLine);
    line->addWidget(m_accountSymbol);
    m_accountLine = makeLabel(QString(), {callout, Theme::textFaint}, accountLine);
    m_accountLine->setObjectName(u"accountLineText"_s);
    m_accountLine->setWordWrap(true);
    line->addWidget(m_accountLine, 1);
    m_accountLineDisconnect = button(LinkButtonStyle(), u"Desconectar cuenta"_s, u"disconnectAccount"_s,
                                     u"Borra el permiso del llavero de este ordenador"_s, accountLine);
    connect(m_accountLineDisconnect, &QAbstractButton::clicked, m_model, &ConnectFlowModel::disconnectAccount);
    line->addWidget(m_accountLineDisconnect);
    m_accountLineConnect = button(LinkButtonStyle(), u"Conectar"_s, u"connectAccount"_s, QString(), accountLine);
    // Connecting an account from the connected view takes the same path as "Cambiar".
    connect(m_accountLineConnect, &QAbstractButton::clicked, m_model, &ConnectFlowModel::change);
    line->addWidget(m_accountLineConnect);
    layout->addWidget(accountLine);
    return view;
}

QWidget *ConnectFlow::makeAccountStep()
{
    auto *content = new QWidget;
    auto *layout = column(content, 10);

    m_accountRow = new QWidget(content);
    m_accountRow->setObjectName(u"accountRow"_s);
    auto *accountRow = row(m_accountRow, 6);
    m_account = makeLabel(QString(), {0, Theme::text}, m_accountRow);
    m_account->setObjectName(u"account"_s);
    accountRow->addWidget(m_account);
    accountRow->addStretch(1);
    auto *another
        = button(LinkButtonStyle(), u"Usar otra"_s, u"useAnother"_s, u"Conectar con otra cuenta"_s, m_accountRow);
    connect(another, &QAbstractButton::clicked, m_model, &ConnectFlowModel::useAnotherAccount);
    accountRow->addWidget(another);
    layout->addWidget(m_accountRow);

    // Stays empty until the account step asks for the section's own form; refreshViews() fills it.
    m_formSlot = new QWidget(content);
    column(m_formSlot, 0);
    layout->addWidget(m_formSlot);

    m_tokenEntry = new QWidget(content);
    m_tokenEntry->setObjectName(u"tokenEntry"_s);
    auto *entry = column(m_tokenEntry, 10);
    m_oneClickBlock = new QWidget(m_tokenEntry);
    auto *oneClick = column(m_oneClickBlock, 10);
    // Created without text, because the service's name is only known from the parameters;
    // refresh() writes it.
    m_oneClick = button(AccentButtonStyle(), QString(), u"oneClick"_s, QString(), m_oneClickBlock);
    m_oneClick->setSymbol(u"arrow.up.forward.app"_s);
    m_oneClick->setFixedHeight(30);
    m_oneClick->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_oneClick, &QAbstractButton::clicked, this, [this] { start(m_model->signInWithOneClick()); });
    oneClick->addWidget(m_oneClick);
    QLabel *orToken = callout(Theme::textFaint, m_oneClickBlock);
    orToken->setText(u"O con un token:"_s);
    oneClick->addWidget(orToken);
    entry->addWidget(m_oneClickBlock);

    auto *pageRow = new QWidget(m_tokenEntry);
    auto *page = row(pageRow, 8);
    m_tokenPage = button(QuietButtonStyle(), QString(), u"tokenPage"_s,
                         u"Abre la web del servicio para crear el permiso"_s, pageRow);
    m_tokenPage->setSymbol(u"arrow.up.right.square"_s);
    // The address is read at the click and not when the button is built, so it is that of the
    // current parameters.
    connect(m_tokenPage, &QAbstractButton::clicked, this, [this] { m_state.openURL(m_model->parameters().tokenURL); });
    page->addWidget(m_tokenPage);
    m_tokenHint = callout(Theme::textFaint, pageRow);
    m_tokenHint->setObjectName(u"tokenHint"_s);
    page->addWidget(m_tokenHint, 1);
    entry->addWidget(pageRow);

    auto *tokenRow = new QWidget(m_tokenEntry);
    auto *token = row(tokenRow, 8);
    m_token = field(u"token"_s, tokenRow);
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setPlaceholderText(u"Pega aquí el token"_s);
    // An input method can display or remember what is being composed, which is unwanted for a
    // secret.
    m_token->setAttribute(Qt::WA_InputMethodEnabled, false);
    // textEdited fires for the person's edits and not for setText(), so when refresh() writes the
    // model's token into the field it does not come back as input.
    connect(m_token, &QLineEdit::textEdited, m_model, &ConnectFlowModel::setToken);
    // Return starts the same task as the button, without looking here at whether the button is
    // enabled.
    onFieldReturn(m_token, [this] { start(m_model->saveToken()); });
    token->addWidget(m_token, 1);
    m_saveToken = button(AccentButtonStyle(), u"Conectar"_s, u"saveToken"_s,
                         u"Comprobar el token y guardarlo en el llavero del escritorio"_s, tokenRow);
    connect(m_saveToken, &QAbstractButton::clicked, this, [this] { start(m_model->saveToken()); });
    token->addWidget(m_saveToken);
    entry->addWidget(tokenRow);
    layout->addWidget(m_tokenEntry);
    return content;
}

QWidget *ConnectFlow::makePickStep()
{
    auto *content = new QWidget;
    auto *layout = column(content, 8);

    m_loadingRow = new QWidget(content);
    m_loadingRow->setObjectName(u"loading"_s);
    auto *loading = row(m_loadingRow, 8);
    loading->addWidget(new Spinner(14, m_loadingRow));
    loading->addWidget(makeLabel(u"Buscando…"_s, {0, Theme::textFaint}, m_loadingRow));
    loading->addStretch(1);
    layout->addWidget(m_loadingRow);

    m_rowsArea = new QScrollArea(content);
    m_rowsArea->setObjectName(u"rows"_s);
    m_rowsArea->setFrameShape(QFrame::NoFrame);
    // The rows follow the width of the area, which is why no horizontal bar is needed: a long
    // title is elided by its row instead. Only the height can exceed what is visible.
    m_rowsArea->setWidgetResizable(true);
    m_rowsArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_rowsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsArea->viewport()->setAutoFillBackground(false);
    m_rows = new QWidget;
    m_rows->setAutoFillBackground(false);
    m_rowsLayout = column(m_rows, rowSpacing);
    // The area takes ownership of the rows' container, which was created without a parent.
    m_rowsArea->setWidget(m_rows);
    layout->addWidget(m_rowsArea);

    m_emptyLine = makeLabel(QString(), {0, Theme::textFaint}, content);
    m_emptyLine->setObjectName(u"emptyLine"_s);
    m_emptyLine->setWordWrap(true);
    layout->addWidget(m_emptyLine);

    m_hintRow = new QWidget(content);
    m_hintRow->setObjectName(u"hint"_s);
    auto *hint = row(m_hintRow, 4);
    m_hintText = callout(Theme::textFaint, m_hintRow);
    hint->addWidget(m_hintText);
    m_hintLink = button(LinkButtonStyle(), QString(), u"hintLink"_s, QString(), m_hintRow);
    // The hint is optional and the parameters can be replaced after the button was built, so it is
    // looked up and tested at each click.
    connect(m_hintLink, &QAbstractButton::clicked, this, [this] {
        if (const auto &hint = m_model->parameters().missingHint)
            m_state.openURL(hint->url);
    });
    hint->addWidget(m_hintLink);
    hint->addStretch(1);
    layout->addWidget(m_hintRow);

    m_manualRow = new QWidget(content);
    m_manualRow->setObjectName(u"manualRow"_s);
    auto *manual = row(m_manualRow, 8);
    m_manual = field(u"manual"_s, m_manualRow);
    // Works like the token field: only typed edits reach the model, and Return and the button
    // start the same task.
    connect(m_manual, &QLineEdit::textEdited, m_model, &ConnectFlowModel::setManualText);
    onFieldReturn(m_manual, [this] { start(m_model->connectManual()); });
    manual->addWidget(m_manual, 1);
    m_saveManual = button(AccentButtonStyle(), u"Conectar"_s, u"saveManual"_s, QString(), m_manualRow);
    connect(m_saveManual, &QAbstractButton::clicked, this, [this] { start(m_model->connectManual()); });
    manual->addWidget(m_saveManual);
    layout->addWidget(m_manualRow);
    return content;
}

// Rebuilds the list only when its content differs from what is shown. refresh() runs on each
// change of the model, also while someone types, and new rows each time would lose the hover and
// interrupt a click in progress.
void ConnectFlow::refreshRows()
{
    const ConnectFlowState &flow = m_model->flowState();
    const QString key = rowsKey(flow.choices);
    if (m_shownRows != key) {
        m_shownRows = key;
        // takeAt() hands over the layout item but not its widget, so the two are deleted
        // separately. The widget goes later because this can run inside the click of that very
        // row.
        while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
            if (QWidget *widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        const Service service = m_model->parameters().service;
        for (int index = 0; index < flow.choices.size(); ++index) {
            auto *choiceRow = new ChoiceRow(service, flow.choices[index], m_rows);
            choiceRow->setObjectName(u"choice%1"_s.arg(index));
            // The captured index refers to the model's current choices. It stays right because a
            // change in the order or content of the list changes the key and replaces the rows.
            connect(choiceRow, &QAbstractButton::clicked, this, [this, index] { start(m_model->pick(index)); });
            m_rowsLayout->addWidget(choiceRow);
        }
        const int count = int(flow.choices.size());
        // Five rows need 5 × 40 + 4 × 4 = 216 and fit in 220; six need 6 × 40 + 5 × 4 = 260, so
        // the area stops at 220 and scrolls. With no rows the max() avoids a negative gap and the
        // height is 0.
        const int content = count * rowHeight + std::max(0, count - 1) * rowSpacing;
        m_rowsArea->setFixedHeight(std::min(listHeight, content));
        m_rowsArea->setVerticalScrollBarPolicy(content > listHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    // Outside the rebuild on purpose: rows can be enabled or disabled while the choices stay the
    // same, and new rows need the state as well.
    for (int index = 0; index < m_rowsLayout->count(); ++index) {
        if (QWidget *widget = m_rowsLayout->itemAt(index)->widget())
            widget->setEnabled(m_face.rowsEnabled);
    }
}

// Creates the section's own widgets when their place comes into view and drops them when it goes,
// so a form shown again starts afresh. It reads m_face, which refresh() must have set before.
void ConnectFlow::refreshViews()
{
    const Parameters &parameters = m_model->parameters();
    const bool showsForm = !m_face.connectedView && m_face.accountStep == ConnectFlowFace::AccountStep::form;
    // An existing form is kept through later refreshes, and what was typed in it with it. A
    // factory that returns null leaves m_form empty and is asked again on the next refresh.
    if (showsForm && !m_form && parameters.accountForm) {
        m_form = parameters.accountForm();
        if (m_form)
            m_formSlot->layout()->addWidget(m_form);
    } else if (!showsForm && m_form) {
        // Deletion waits for the event loop, since the change that hides the form may come from
        // the form itself. The pointer is cleared now, so a form can be made again before the old
        // one is gone.
        m_form->deleteLater();
        m_form = nullptr;
    }
    // Needs a factory besides the connected view; if either is missing, an extra widget already
    // there is removed.
    const bool showsExtra = m_face.connectedView && parameters.connectedExtra;
    if (showsExtra && !m_extra) {
        m_extra = parameters.connectedExtra();
        if (m_extra)
            m_extraSlot->layout()->addWidget(m_extra);
    } else if (!showsExtra && m_extra) {
        m_extra->deleteLater();
        m_extra = nullptr;
    }
    m_formSlot->setVisible(showsForm);
    // Follows the widget and not the wish for one, so a factory that returned null leaves no empty
    // slot and no stray spacing.
    m_extraSlot->setVisible(bool(m_extra));
}

// Brings every part in line with the model, hidden parts included, so a part is up to date when it
// appears. The face is taken first because refreshRows() and refreshViews() read it from the
// member.
void ConnectFlow::refresh()
{
    using Step = ConnectFlowFace::AccountStep;
    using List = ConnectFlowFace::ListPart;
    m_face = m_model->face();
    const Parameters &parameters = m_model->parameters();
    const ConnectFlowState &flow = m_model->flowState();
    const QString name = parameters.service.name();

    m_connectedView->setVisible(m_face.connectedView);
    m_steps->setVisible(!m_face.connectedView);
    m_connectedName->setText(nameText(parameters.connected.value_or(QString()), parameters.connectedLink));
    m_accountSymbol->setName(m_face.accountLineSymbol);
    m_accountSymbol->setTint(Tint::pair(m_face.accountLineWarns ? Theme::accent : Theme::textFaint));
    m_accountLine->setText(m_face.accountLine);
    setLabelColor(m_accountLine, m_face.accountLineWarns ? Theme::accent : Theme::textFaint);
    // Exactly one of the two buttons is visible: disconnecting the account or connecting it.
    m_accountLineDisconnect->setVisible(m_face.accountLineDisconnects);
    m_accountLineConnect->setVisible(!m_face.accountLineDisconnects);

    m_accountStep->setTitle(m_face.accountTitle);
    m_accountStep->setDone(m_face.accountDone);
    m_pickStep->setTitle(m_face.pickTitle);
    m_pickStep->setStepEnabled(m_face.pickEnabled);

    m_accountRow->setVisible(m_face.accountStep == Step::account);
    m_account->setText(parameters.account.value_or(QString()));
    m_tokenEntry->setVisible(m_face.accountStep == Step::token);
    m_oneClickBlock->setVisible(m_face.oneClick);
    m_oneClick->setText(u"Conectar con "_s + name);
    m_tokenPage->setText(u"Crear un token en "_s + name);
    m_tokenHint->setText(parameters.tokenHint);
    // Room for two lines and a little more: with a line spacing of 16 the limit is 34. A longer
    // hint is cut off instead of pushing the rest down.
    m_tokenHint->setMaximumHeight(2 * m_tokenHint->fontMetrics().lineSpacing() + 2);
    // Written only when it differs: setText() moves the cursor to the end, which would disturb
    // typing in the middle of the token. When the model's token changes by itself, for example to
    // empty, the field follows.
    if (m_token->text() != flow.token)
        m_token->setText(flow.token);
    m_saveToken->setEnabled(m_face.tokenButtonEnabled);

    m_loadingRow->setVisible(m_face.list == List::loading);
    m_rowsArea->setVisible(m_face.list == List::rows);
    refreshRows();
    m_emptyLine->setVisible(m_face.list == List::emptyLine);
    m_emptyLine->setText(m_face.emptyLine);
    m_hintRow->setVisible(m_face.hint);
    // Without a hint the old texts stay in place; whether the row is seen depends on the face
    // alone.
    if (parameters.missingHint) {
        m_hintText->setText(parameters.missingHint->text);
        m_hintLink->setText(parameters.missingHint->link);
        m_hintLink->setToolTip(u"Abre la web de "_s + name);
    }
    m_manualRow->setVisible(m_face.manualRow);
    m_manual->setPlaceholderText(parameters.manualPlaceholder);
    // The same guard as for the token, so the cursor stays where the person is typing.
    if (m_manual->text() != flow.manualText)
        m_manual->setText(flow.manualText);
    m_saveManual->setEnabled(m_face.manualButtonEnabled);

    // The row is hidden as a whole, symbol included, so no error leaves no gap.
    m_errorRow->setVisible(m_face.error.has_value());
    m_error->setText(m_face.error.value_or(QString()));
    refreshViews();
}

} // namespace tavorn
