/*
 * Builds the two steps of the Figma form once and afterwards only refreshes them. Typing goes from
 * the fields into FigmaSectionModel, and the buttons and the Return key start the model's
 * coroutines. Changes come back as signals of the model, the connections or the app state, and
 * they all lead to redraw(), which copies the current state into the widgets. The rows of linked
 * files are the one part created anew, and only when the list differs from the one on screen.
 */
#include "design/FigmaSection.h"

#include "app/AppState.h"
#include "design/DesignState.h"
#include "design/FigmaSectionModel.h"
#include "editor/EditorWidgets.h"
#include "platform/DetachedTask.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/FlowStep.h"
#include "services/connections/WarningLine.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/FieldReturn.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString tokenHelp = u"Abre tu inicio de Figma. Allí: tu nombre (arriba a la izquierda) › Settings › Security › "
                          u"Generate new token"_s;

// A linked file's row: a raised rounded rectangle 32 points high.
class FileRow final : public QWidget
{
public:
    explicit FileRow(QWidget *parent) : QWidget(parent) { setFixedHeight(32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Without a pen the fill alone draws the shape, up to the widget's edges. The colour is
        // asked for at each paint, not kept.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::raised));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

} // namespace

// The model is created in the initialiser list because account() and files() already connect their
// fields to it. The first redraw() must stay last: it dereferences the widgets that those two and
// this body create.
FigmaSection::FigmaSection(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(new FigmaSectionModel(state, this))
{
    setObjectName(u"figmaSection"_s);
    auto *column = Box::column(this, 18);

    m_accountStep = new FlowStep(1, account(), this);
    m_accountStep->setTitle(u"Conecta tu cuenta"_s);
    column->addWidget(m_accountStep);
    m_filesStep = new FlowStep(2, files(), this);
    m_filesStep->setTitle(u"Añade los archivos"_s);
    column->addWidget(m_filesStep);
    m_error = new WarningLine(this);
    m_error->setObjectName(u"error"_s);
    column->addWidget(m_error);

    // redraw() reads the model, the Figma login and the selected product's files, and these
    // connections follow them. Anything more it comes to read needs a signal here too, or the form
    // would show an old value.
    connect(m_model, &FigmaSectionModel::changed, this, &FigmaSection::redraw);
    connect(&state.connections(), &ConnectionsState::figmaLoginChanged, this, &FigmaSection::redraw);
    connect(&state, &AppState::selectedProductIDChanged, this, &FigmaSection::redraw);
    connect(&state, &AppState::storeProductsChanged, this, &FigmaSection::redraw);
    redraw();
}

// Builds both faces of step 1 in one column, the row of the connected account and the token form.
// redraw() shows one and hides the other, depending on whether there is a login.
QWidget *FigmaSection::account()
{
    auto *box = new QWidget(this);
    auto *column = Box::column(box, 10);

    m_connected = new QWidget(box);
    auto *connectedRow = Box::row(m_connected);
    m_handle = makeLabel(QString(), {13, Theme::text}, m_connected);
    m_handle->setObjectName(u"handle"_s);
    connectedRow->addWidget(m_handle);
    connectedRow->addStretch(1);
    auto *other = new StyledButton(LinkButtonStyle(), u"Usar otra"_s, m_connected);
    other->setObjectName(u"useAnother"_s);
    other->setToolTip(u"Conectar con otra cuenta de Figma"_s);
    EditorWidgets::tint(other, Theme::accent);
    connect(other, &StyledButton::clicked, this, [this] { m_state.connections().disconnectFigma(); });
    connectedRow->addWidget(other);
    column->addWidget(m_connected);

    m_tokenForm = new QWidget(box);
    auto *form = Box::column(m_tokenForm, 10);
    auto *linkRow = new QHBoxLayout;
    linkRow->setSpacing(8);
    auto *create = new StyledButton(QuietButtonStyle(false), u"Crear un token en Figma"_s, m_tokenForm);
    create->setObjectName(u"createToken"_s);
    create->setSymbol(u"arrow.up.right.square"_s);
    create->setToolTip(tokenHelp);
    connect(create, &StyledButton::clicked, this, [this] {
        // Starts from the configured web address, so a test build opens its own site. setPath()
        // replaces any path that address has.
        QUrl page = m_state.design().endpoints().web;
        page.setPath(u"/files"_s);
        m_state.openURL(page);
    });
    linkRow->addWidget(create, 0, Qt::AlignVCenter);
    linkRow->addWidget(makeLabel(u"Tu nombre (arriba a la izquierda) › Settings › Security › Generate new token. "
                                 u"Cópialo al momento: solo se ve una vez."_s,
                                 LabelLook(Theme::baseSize(Theme::TextStyle::callout), Theme::textFaint).wrapped(),
                                 m_tokenForm),
                       1, Qt::AlignVCenter);
    form->addLayout(linkRow);
    auto *tokenRow = new QHBoxLayout;
    tokenRow->setSpacing(8);
    m_token = new QLineEdit(m_tokenForm);
    m_token->setObjectName(u"token"_s);
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setPlaceholderText(u"Pega aquí el token"_s);
    // textEdited comes from the user's edits and not from setText(), so redraw() can write the
    // field without calling back into the model.
    connect(m_token, &QLineEdit::textEdited, m_model, &FigmaSectionModel::setToken);
    onFieldReturn(m_token, [this] { connectToken(); });
    tokenRow->addWidget(m_token, 1);
    m_connect = new StyledButton(AccentButtonStyle(), u"Conectar"_s, m_tokenForm);
    m_connect->setObjectName(u"connect"_s);
    m_connect->setToolTip(u"Comprobar el token y guardarlo en el llavero del escritorio"_s);
    connect(m_connect, &StyledButton::clicked, this, &FigmaSection::connectToken);
    tokenRow->addWidget(m_connect);
    form->addLayout(tokenRow);
    column->addWidget(m_tokenForm);
    return box;
}

QWidget *FigmaSection::files()
{
    auto *box = new QWidget(this);
    auto *column = Box::column(box, 8);
    // Has no rows yet: rebuildRows() fills it, and fills it again whenever the list changes.
    m_rows = Box::column(nullptr, 8);
    column->addLayout(m_rows);

    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    m_link = new QLineEdit(box);
    m_link->setObjectName(u"link"_s);
    // Set once, here; redraw() doesn't refresh the placeholder.
    m_link->setPlaceholderText(m_model->linkPlaceholder());
    connect(m_link, &QLineEdit::textEdited, m_model, &FigmaSectionModel::setLink);
    onFieldReturn(m_link, [this] { addLink(); });
    addRow->addWidget(m_link, 1);
    m_add = new StyledButton(AccentButtonStyle(), QString(), box);
    m_add->setObjectName(u"add"_s);
    m_add->setToolTip(u"Comprobar que tu cuenta puede leerlo y conectarlo al producto"_s);
    // The button gets no text of its own. Its spinner and its word sit in a layout inside it, so
    // the spinner can appear beside the word.
    auto *addLabel = Box::row(m_add, 6, {12, 0, 12, 0});
    m_spinner = new Spinner(12, m_add);
    addLabel->addWidget(m_spinner);
    auto *addText = new QLabel(u"Añadir"_s, m_add);
    // Keeps the label from being a mouse target, so a click on the word lands on the button under
    // it.
    addText->setAttribute(Qt::WA_TransparentForMouseEvents);
    addLabel->addWidget(addText);
    connect(m_add, &StyledButton::clicked, this, &FigmaSection::addLink);
    addRow->addWidget(m_add);
    column->addLayout(addRow);
    column->addWidget(makeLabel(u"En Figma: Compartir › Copiar enlace. Pon el código de la spec en el nombre del marco "
                                u"(«S-7 · Pago») para unirlos."_s,
                                LabelLook::caption().wrapped(), box));
    return box;
}

void FigmaSection::connectToken()
{
    // Return in the field runs the action even when the button is disabled
    // for an empty token; the model ignores it while another action runs.
    startDetached(this, m_model->connect(), logFailure(u"conectar Figma"_s));
}

void FigmaSection::addLink()
{
    // Return in the link field also leads here, whatever the state of the button. The model turns
    // the call down when no product is selected or another action is running.
    startDetached(this, m_model->add(), logFailure(u"añadir un archivo de Figma"_s));
}

// redraw() runs on every keystroke in the fields, so the rows are left alone unless a key, a name
// or their order changed. Without a selected product the list is empty and the old rows go.
void FigmaSection::rebuildRows()
{
    const std::optional<Product> product = m_state.selectedProduct();
    const QList<FigmaFileRef> refs = product ? product->figmaFiles : QList<FigmaFileRef>();
    QStringList keys;
    for (const FigmaFileRef &ref : refs)
        keys.append(ref.key + u'\n' + ref.name);
    if (keys == m_shownKeys)
        return;
    m_shownKeys = keys;
    // takeAt() hands the item over to the caller, and deleting a layout item doesn't delete its
    // widget, so both are deleted here.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers led to buttons that were deleted with their rows; redraw() walks the list
    // right after this method and must find only the new ones.
    m_trash.clear();
    for (const FigmaFileRef &ref : refs) {
        auto *row = new FileRow(m_filesStep);
        auto *line = Box::row(row, 8, {10, 0, 10, 0});
        line->addWidget(new ServiceIcon(Service::figma, 18, row));
        auto *name = new StyledButton(LinkButtonStyle(), ref.name, row);
        name->setObjectName(u"file"_s);
        name->setToolTip(plainToolTip(u"Ver los marcos de «%1»"_s.arg(ref.name)));
        EditorWidgets::tint(name, Theme::text);
        // The handlers run long after this loop, when ref and the list behind it are gone, so each
        // captures its own copy of the key.
        const QString key = ref.key;
        connect(name, &StyledButton::clicked, this, [this, key] { m_model->openFile(key); });
        line->addWidget(name);
        line->addStretch(1);
        auto *trash = new StyledButton(LinkButtonStyle(), QString(), row);
        trash->setObjectName(u"remove"_s);
        trash->setSymbol(u"trash"_s);
        trash->setSymbolSize(11);
        trash->setToolTip(u"Quitar este archivo del producto (en Figma no cambia nada)"_s);
        EditorWidgets::tint(trash, Theme::textFaint);
        connect(trash, &StyledButton::clicked, this, [this, key] {
            startDetached(this, m_model->remove(key), logFailure(u"quitar un archivo de Figma"_s));
        });
        line->addWidget(trash);
        m_trash.append(trash);
        m_rows->addWidget(row);
    }
}

void FigmaSection::redraw()
{
    const std::optional<QString> login = m_state.connections().figmaLogin();
    m_accountStep->setDone(m_model->accountDone());
    m_connected->setVisible(login.has_value());
    m_tokenForm->setVisible(!login);
    m_handle->setText(login.value_or(QString()));
    // Written only when the texts differ, because setText() moves the cursor to the end and would
    // disturb typing in the middle. They differ after a successful connection, for example, when
    // the model has emptied its token.
    if (m_token->text() != m_model->token())
        m_token->setText(m_model->token());
    m_connect->setEnabled(m_model->canConnect());

    m_filesStep->setDone(m_model->filesDone());
    m_filesStep->setStepEnabled(m_model->filesEnabled());
    rebuildRows();
    // Comes after rebuildRows(), so buttons created a moment ago get their state as well.
    for (StyledButton *trash : std::as_const(m_trash))
        trash->setEnabled(!m_model->working());
    if (m_link->text() != m_model->link())
        m_link->setText(m_model->link());
    m_add->setEnabled(m_model->canAdd());
    // The model's actions share one working state, so the spinner shows while an account is being
    // connected or a file removed, too.
    m_spinner->setVisible(m_model->working());
    m_error->setMessage(m_model->error());
}

} // namespace tavorn
