/*
 * Lays out the steps for connecting one agent to one endpoint. The constructor picks the add
 * method for the agent, and rows, copy fields and buttons stack from top to bottom in the order of
 * the calls. The texts come from AgentSetup, and links are opened through m_open. A copy field
 * reports its key to markCopied(), which passes it to all fields. The content is fixed at
 * construction, so another agent or endpoint needs a new widget.
 */
#include "agents/AgentSetupInstructions.h"

#include "agents/AgentSetup.h"
#include "agents/CopyField.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

// An empty opener falls back to QDesktopServices, which hands the link to the system;
// AgentAccessSheet passes one that goes through AppState.
AgentSetupInstructions::AgentSetupInstructions(DocumentingAgent agent, const AgentEndpoint &endpoint, LinkOpener open,
                                               QWidget *parent)
    : QWidget(parent),
      m_open(open ? std::move(open) : LinkOpener([](const QUrl &url) { QDesktopServices::openUrl(url); }))
{
    // Comes first: the add methods reach this column through layout().
    Box::column(this, 10);
    switch (agent) {
    case DocumentingAgent::claude:
        addClaude(endpoint);
        break;
    case DocumentingAgent::cursor:
        addCursor(endpoint);
        break;
    case DocumentingAgent::claudeCode:
        addClaudeCode(endpoint);
        break;
    case DocumentingAgent::other:
        addOther(endpoint);
        break;
    }
    addClosingNote();
}

void AgentSetupInstructions::addStep(int number, const QString &text)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *digit = themedLabel(QString::number(number), 11, QFont::DemiBold, Theme::accent, this);
    digit->setFixedWidth(14);
    digit->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(digit, 0, Qt::AlignTop);
    auto *label = themedLabel(text, 0, QFont::Normal, Theme::textMuted, this);
    label->setWordWrap(true);
    row->addWidget(label, 1, Qt::AlignTop);
    // The cast is needed because QLayout itself has no addLayout(); it holds as long as the
    // constructor installs a vertical box.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void AgentSetupInstructions::addMuted(const QString &text)
{
    auto *label = themedLabel(text, 0, QFont::Normal, Theme::textMuted, this);
    label->setWordWrap(true);
    layout()->addWidget(label);
}

void AgentSetupInstructions::addField(const QString &value, const QString &key, int lines)
{
    // The key tells the fields apart in markCopied(), so two fields of one panel need different
    // keys, as "json" and "link" in addOther().
    auto *field = new CopyField(value, key, lines, true, this);
    connect(field, &CopyField::copied, this, &AgentSetupInstructions::markCopied);
    m_fields.append(field);
    layout()->addWidget(field);
}

void AgentSetupInstructions::addClaude(const AgentEndpoint &endpoint)
{
    addStep(1, u"Copia tu enlace privado:"_s);
    addField(AgentSetup::privateLink(endpoint), u"link"_s, 2);
    addStep(2,
            u"En Claude, ve a Ajustes › Conectores › Añadir conector personalizado. Ponle de nombre Tavorn y "
            "pega el enlace."_s);
    // The left margin of 22 is the digit's width of 14 plus the gap of 8 in addStep(), so the
    // button lines up with the text of the steps.
    auto *row = Box::row(nullptr, Box::styleSpacing, {22, 0, 0, 0});
    m_action = new StyledButton(QuietButtonStyle(false), u"Abrir los conectores de Claude"_s, this);
    m_action->setToolTip(u"Abre %1 en la página de conectores"_s.arg(AgentSetup::claudeWebHost));
    connect(m_action, &StyledButton::clicked, this, [this] { m_open(AgentSetup::claudeConnectors()); });
    // Lets markCopied() restyle m_action once the link is copied, when opening the connectors page
    // is the next step. Set after m_action exists, since markCopied() uses the pointer without a
    // test.
    m_actionFollowsLink = true;
    row->addWidget(m_action);
    row->addStretch(1);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    addStep(3, u"En una conversación, activa Tavorn en el menú de herramientas."_s);
}

void AgentSetupInstructions::addCursor(const AgentEndpoint &endpoint)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_action = new StyledButton(QuietButtonStyle(true), u"Añadir a Cursor"_s, this);
    m_action->setToolTip(u"Abre Cursor y añade Tavorn; Cursor te pedirá confirmarlo"_s);
    // Built once for this endpoint and captured by value. Without a link the press does nothing,
    // and the JSON field below remains the way to add the server.
    const std::optional<QUrl> link = AgentSetup::cursorInstallURL(endpoint);
    connect(m_action, &StyledButton::clicked, this, [this, link] {
        if (link)
            m_open(*link);
    });
    row->addWidget(m_action);
    auto *label = themedLabel(u"o pégalo en Cursor › Ajustes › MCP:"_s, 0, QFont::Normal, Theme::textMuted, this);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    addField(AgentSetup::json(endpoint), u"json"_s, 3);
}

void AgentSetupInstructions::addClaudeCode(const AgentEndpoint &endpoint)
{
    addMuted(u"Pega esto en una terminal. Lo añade para todas tus carpetas:"_s);
    addField(AgentSetup::claudeCommand(endpoint), u"command"_s, 3);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(themedLabel(u"¿Aún no tienes Claude Code?"_s, 11, QFont::Normal, Theme::textFaint, this));
    auto *install = new StyledButton(LinkButtonStyle(), u"Instálalo"_s, this);
    install->setToolTip(u"Abre la guía de instalación de Claude Code"_s);
    connect(install, &StyledButton::clicked, this, [this] { m_open(AgentSetup::claudeCodeInstallGuide()); });
    row->addWidget(install);
    row->addStretch(1);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void AgentSetupInstructions::addOther(const AgentEndpoint &endpoint)
{
    addMuted(u"Añade un servidor MCP por HTTP con esta configuración:"_s);
    addField(AgentSetup::json(endpoint), u"json"_s, 3);
    addMuted(u"Si solo admite una dirección, usa este enlace privado:"_s);
    addField(AgentSetup::privateLink(endpoint), u"link"_s, 2);
}

void AgentSetupInstructions::addClosingNote()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new SymbolView(u"lock.fill"_s, 10, Theme::accent, this));
    auto *note = themedLabel(u"Es como una contraseña: no lo compartas. Por seguridad, no se vuelve a enseñar."_s, 11,
                             QFont::Medium, Theme::accent, this);
    note->setWordWrap(true);
    row->addWidget(note, 1);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void AgentSetupInstructions::markCopied(const QString &key)
{
    m_copied = key;
    // Each field gets the key, not just the one pressed, so that a field copied earlier learns
    // that another is now the copied one.
    for (CopyField *field : std::as_const(m_fields))
        field->setCopiedKey(key);
    // The connectors button starts in the false style and takes the true one when "link" is
    // copied. Panels that leave the flag unset keep their button as it was built, or have none.
    if (m_actionFollowsLink)
        m_action->setButtonStyle(QuietButtonStyle(key == u"link"_s));
}

} // namespace tavorn
