/*
 * Shows the screen for connecting an outside AI and keeps it in step with an AgentAccessModel. The
 * constructor builds the fixed parts once, with two empty hosts for the connect panel and the
 * list; after that the model's changed() leads to refresh(), which fills the hosts. Choices and
 * presses that touch the accesses go to the model and come back to the screen through that signal.
 * The connect panel is rebuilt when it switches between choosing an agent and showing a new token,
 * the list at each refresh. The list is a spinner until the model has loaded, which load() starts.
 */
#include "agents/AgentAccessSheet.h"

#include "agents/AccessTokenAgent.h"
#include "agents/AgentAccessModel.h"
#include "agents/AgentPicker.h"
#include "app/AppState.h"
#include "platform/Clipboard.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Hairline.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/SheetFooter.h"
#include "ui/style/SheetHeader.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Takes the pointer by reference so that the caller's field is null afterwards and cannot be used
// for a widget awaiting deletion. A null pointer is left alone, as on the first refresh.
void discard(QWidget *&widget)
{
    if (!widget)
        return;
    // Deletion waits for the event loop, so the widget is hidden now; otherwise the old and the
    // new one would share the layout for a moment.
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

// A badge: the text in `color` on the same colour at 12 %.
QLabel *badgeLabel(const QString &text, ColorPair color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    followTheme(label, [label, color] {
        label->setFont(Theme::font(10, QFont::Medium));
        // Read inside the callback, so each run takes the current ink and derives the fill from
        // it.
        const QColor ink = Theme::color(color);
        QColor fill = ink;
        fill.setAlphaF(0.12f);
        label->setStyleSheet(u"QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: 4px; "
                             "padding: 1px 5px; }"_s.arg(ink.name())
                                 .arg(fill.red())
                                 .arg(fill.green())
                                 .arg(fill.blue())
                                 .arg(fill.alphaF()));
    });
    return label;
}

} // namespace

// The model and the link opener keep references to `state`, and the model one to `defaults`, so
// both must outlive the sheet.
AgentAccessSheet::AgentAccessSheet(AppState &state, UserDefaults &defaults, bool allowLoopbackHttp, QWidget *parent)
    : ScrollingSheet(QSize(600, 680), 28, 22, parent),
      m_model(new AgentAccessModel(state, defaults, allowLoopbackHttp, this)),
      m_open([&state](const QUrl &url) { state.openURL(url); })
{
    followTheme(this, [this] { setFont(Theme::font(13)); });
    QVBoxLayout *sections = body();
    sections->addWidget(makeHeader());
    m_connectHost = Box::column(nullptr);
    sections->addLayout(m_connectHost);
    sections->addWidget(makeConnections());
    sections->addWidget(makeExamples());
    m_error = wrappedLabel(QString(), 12, QFont::Normal, Theme::accent, bodyWidget());
    sections->addWidget(m_error);
    sections->addStretch(1);
    setFooter(makeFooter());

    connect(m_model, &AgentAccessModel::changed, this, &AgentAccessSheet::refresh);
    // Comes last: refresh() uses the two hosts and m_error without testing them, so they must have
    // been built by then.
    refresh();
}

QCoro::Task<void> AgentAccessSheet::load()
{
    // Hands on the model's own task, so awaiting it waits for the list; the result reaches the
    // screen through changed().
    return m_model->reloadTokens();
}

QWidget *AgentAccessSheet::makeHeader()
{
    return new SheetHeader(u"sparkles"_s, u"Conecta Tavorn con tu IA"_s,
                           u"Pregunta a Claude, Cursor o Claude Code por tus productos, o pídeles que escriban "
                           "la documentación a partir de tu código."_s);
}

QWidget *AgentAccessSheet::makeConnect()
{
    auto *box = new QWidget;
    auto *column = Box::column(box, 12);

    m_agents = new AgentPicker(u"IA"_s, box);
    // The press goes to the model, whose changed() brings the choice back to setChosen() in
    // refreshConnectOrFresh().
    connect(m_agents, &AgentPicker::picked, m_model, &AgentAccessModel::setAgentRaw);
    column->addWidget(m_agents);

    m_writable = new QCheckBox(u"También puede escribir páginas"_s, box);
    m_writable->setToolTip(u"Sin marcar, solo lee. Marcado, crea y cambia páginas (nunca las borra): salen marcadas "
                           "«Escrito con IA» y lo anterior queda en el historial"_s);
    // The panel is built anew after a token was shown, so the tick comes from the model. It is set
    // before toggled is connected, so that restoring it does not count as a change by the user.
    m_writable->setChecked(m_model->writable());
    followTheme(m_writable, [this] {
        QPalette palette = m_writable->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textMuted));
        m_writable->setPalette(palette);
    });
    connect(m_writable, &QCheckBox::toggled, m_model, &AgentAccessModel::setWritable);
    column->addWidget(m_writable);

    auto *buttonRow = new QHBoxLayout;
    m_connect = new StyledButton(QuietButtonStyle(true), QString(), box);
    connect(m_connect, &StyledButton::clicked, m_model, &AgentAccessModel::create);
    buttonRow->addWidget(m_connect);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    return box;
}

QWidget *AgentAccessSheet::makeFresh()
{
    // Dereferenced below without a test, so this may be called only while there is a fresh
    // connection; refreshConnectOrFresh() checks that first.
    const auto fresh = m_model->freshConnection();
    auto *box = new RoundedBox(Theme::raised, 1, Theme::accent, 0.45, 10);
    auto *column = Box::column(box, 12, {16, 16, 16, 16});
    column->addWidget(
        themedLabel(u"Conectar "_s + fresh->first.inSentence(), 14, QFont::DemiBold, Theme::textStrong, box));
    m_instructions = new AgentSetupInstructions(fresh->first, fresh->second, m_open, box);
    column->addWidget(m_instructions);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_done = new StyledButton(QuietButtonStyle(false), u"Hecho"_s, box);
    m_done->setToolTip(u"Ya lo he añadido"_s);
    connect(m_done, &StyledButton::clicked, m_model, &AgentAccessModel::done);
    row->addWidget(m_done);
    column->addLayout(row);
    return box;
}

QWidget *AgentAccessSheet::makeConnections()
{
    auto *section = new QWidget;
    auto *column = Box::column(section, 8);
    column->addWidget(themedLabel(u"Conectado con"_s, 11, QFont::Medium, Theme::textFaint, section));
    m_listHost = Box::column(nullptr);
    column->addLayout(m_listHost);
    return section;
}

QWidget *AgentAccessSheet::makeRow(const AccessToken &token)
{
    auto *row = new QWidget;
    auto *line = Box::row(row, 10, {12, 9, 12, 9});
    const bool used = token.lastUsedAt.has_value();
    auto *icon = new SymbolView(used ? u"checkmark.circle.fill"_s : u"circle.dotted"_s, 13,
                                used ? Theme::green : Theme::textFaint, row);
    icon->setFixedWidth(16);
    icon->setToolTip(used ? u"Ya lo ha usado"_s : u"Aún no lo ha usado"_s);
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(themedLabel(AccessTokenAgent::agentName(token), 13, QFont::Normal, Theme::textBody, row));
    top->addWidget(badgeLabel(AgentAccessModel::badge(token), token.canWrite ? Theme::accent : Theme::textFaint, row));
    top->addStretch(1);
    texts->addLayout(top);
    // The time is that of building the row, so the text stays as it is until the next refresh.
    texts->addWidget(themedLabel(AgentAccessModel::usage(token, QDateTime::currentDateTime()), 11, QFont::Normal,
                                 Theme::textFaint, row));
    line->addLayout(texts, 1);
    auto *disconnect = new StyledButton(LinkButtonStyle(), u"Desconectar"_s, row);
    disconnect->setObjectName(u"disconnect"_s);
    // The agent's name comes with the token, from outside: never read as markup.
    disconnect->setToolTip(plainToolTip(AgentAccessModel::disconnectToolTip(token)));
    // The token is captured by value because the list the row was built from is gone by the time
    // of the press.
    connect(disconnect, &StyledButton::clicked, m_model, [this, token] { m_model->revoke(token); });
    line->addWidget(disconnect);
    return row;
}

QWidget *AgentAccessSheet::makeExamples()
{
    auto *section = new QWidget;
    auto *column = Box::column(section, 8);
    column->addWidget(themedLabel(u"Prueba a preguntarle"_s, 11, QFont::Medium, Theme::textFaint, section));
    for (const QString &question : m_model->exampleQuestions()) {
        auto *button = new StyledButton(LinkButtonStyle(), question, section);
        button->setToolTip(u"Copiar la pregunta"_s);
        button->setSymbol(u"doc.on.doc"_s);
        button->setMinimumHeight(30);
        connect(button, &StyledButton::clicked, this, [this, question] {
            Clipboard::copy(question);
            // The model remembers the last copied question, and refresh() compares it with each
            // button's text to place the checkmark.
            m_model->setCopiedQuestion(question);
        });
        m_questions.append(button);
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    return section;
}

QWidget *AgentAccessSheet::makeFooter()
{
    auto *footer = new SheetFooter(u"Usa tu propia suscripción: Tavorn no paga ni ve tus conversaciones."_s, this);
    auto *close = new StyledButton(QuietButtonStyle(false), u"Cerrar"_s, footer);
    close->setToolTip(u"Cerrar"_s);
    connect(close, &StyledButton::clicked, this, &AgentAccessSheet::closeRequested);
    // Escape emits the same signal as the button; the sheet asks to be closed and leaves the
    // closing to the receiver.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &AgentAccessSheet::closeRequested);
    footer->addButton(close);
    return footer;
}

QList<StyledButton *> AgentAccessSheet::disconnectButtons() const
{
    // Searches the current list alone, so the rows of a discarded list that still awaits deletion
    // are not returned.
    return m_list ? m_list->findChildren<StyledButton *>(u"disconnect"_s) : QList<StyledButton *>();
}

void AgentAccessSheet::refresh()
{
    refreshConnectOrFresh();
    refreshList();
    const std::optional<QString> &copied = m_model->copiedQuestion();
    // An empty optional equals no text, so before the first copy each button keeps the copy
    // symbol.
    for (StyledButton *question : std::as_const(m_questions))
        question->setSymbol(copied == question->text() ? u"checkmark"_s : u"doc.on.doc"_s);
    const std::optional<QString> &error = m_model->error();
    m_error->setVisible(error.has_value());
    m_error->setText(error ? u"⚠ "_s + *error : QString());
}

void AgentAccessSheet::refreshConnectOrFresh()
{
    const bool fresh = m_model->freshConnection().has_value();
    // Rebuilding on a change of mode alone keeps the instructions, with their copied mark, through
    // other refreshes such as the reload that follows a new token.
    if (!m_connectOrFresh || fresh != m_showingFresh) {
        // Later: the press that asked for the change may come from inside it.
        discard(m_connectOrFresh);
        // These pointed into the discarded panel. The panel built next sets its own, so the
        // accessors return null for the controls of the other one.
        m_instructions = nullptr;
        m_done = nullptr;
        m_connect = nullptr;
        m_writable = nullptr;
        m_agents = nullptr;
        m_showingFresh = fresh;
        m_connectOrFresh = fresh ? makeFresh() : makeConnect();
        m_connectHost->addWidget(m_connectOrFresh);
    }
    // m_agents and m_connect are null while the token is shown, so the lines below must not run.
    if (fresh)
        return;
    m_agents->setChosen(m_model->agentRaw());
    m_connect->setText(m_model->connectTitle());
    m_connect->setToolTip(m_model->connectToolTip());
    m_connect->setEnabled(!m_model->working());
}

void AgentAccessSheet::refreshList()
{
    // The disconnect button just pressed may sit in this list, so it too needs the late deletion
    // of discard().
    discard(m_list);
    if (m_model->loading()) {
        m_list = new Spinner(16);
    } else {
        m_list = new QWidget;
        auto *column = Box::column(m_list, 10);
        const QList<AccessToken> tokens = m_model->connections();
        if (tokens.isEmpty()) {
            column->addWidget(themedLabel(u"Aún con nada."_s, 13, QFont::Normal, Theme::textMuted, m_list));
        } else {
            auto *box = new RoundedBox(Theme::window, 1, Theme::border, 1, 8, m_list);
            auto *rows = Box::column(box, 0);
            for (const AccessToken &token : tokens) {
                rows->addWidget(makeRow(token));
                // Lines go between rows and not after the last: three accesses give two lines.
                // Comparing ids relies on their being distinct.
                if (token.id != tokens.last().id)
                    rows->addWidget(new Hairline(box));
            }
            column->addWidget(box);
        }
        // Asked for apart from connections(), which leaves this access out, so the note can stand
        // below the empty text too.
        if (m_model->jobAccess())
            column->addWidget(makeJobAccess());
    }
    m_listHost->addWidget(m_list);
}

// Made without a parent; the column of m_list adopts it, so it goes away with the list.
QWidget *AgentAccessSheet::makeJobAccess()
{
    // Not one of the person's connections, and nothing to disconnect: the
    // next job would only make it again.
    QLabel *line = themedLabel(u"Además, Tavorn tiene su propio acceso para los trabajos que hace con tu Claude Code "
                               "en este ordenador. Lo crea y lo renueva solo."_s,
                               11, QFont::Normal, Theme::textFaint);
    line->setObjectName(u"jobAccess"_s);
    line->setWordWrap(true);
    return line;
}

} // namespace tavorn
