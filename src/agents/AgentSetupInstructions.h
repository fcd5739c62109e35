#pragma once

#include "agents/AgentEndpoint.h"
#include "agents/DocumentingAgent.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavorn {

class CopyField;
class StyledButton;

// The steps that connect one tool to the endpoint with a new token, each
// value in a box to copy, and the warning that the token is not shown again.
class AgentSetupInstructions final : public QWidget
{
    Q_OBJECT
public:
    // Opens links with the desktop; tests replace it.
    using LinkOpener = std::function<void(const QUrl &)>;

    AgentSetupInstructions(DocumentingAgent agent, const AgentEndpoint &endpoint, LinkOpener open = {},
                           QWidget *parent = nullptr);

    const QList<CopyField *> &fields() const { return m_fields; }
    const std::optional<QString> &copiedKey() const { return m_copied; }
    // The connectors button (Claude) or "Añadir a Cursor"; nothing otherwise.
    StyledButton *actionButton() const { return m_action; }

private:
    void addStep(int number, const QString &text);
    void addMuted(const QString &text);
    void addField(const QString &value, const QString &key, int lines);
    void addClaude(const AgentEndpoint &endpoint);
    void addCursor(const AgentEndpoint &endpoint);
    void addClaudeCode(const AgentEndpoint &endpoint);
    void addOther(const AgentEndpoint &endpoint);
    void addClosingNote();
    void markCopied(const QString &key);

    LinkOpener m_open;
    QList<CopyField *> m_fields;
    std::optional<QString> m_copied;
    StyledButton *m_action = nullptr;
    bool m_actionFollowsLink = false;
};

} // namespace tavorn
