/*
 * Draws one checkable button per agent and reports a press as that agent's raw value. A press
 * decides nothing here: the owner stores the value and calls setChosen(), which marks the matching
 * segment.
 */
#include "agents/AgentPicker.h"

#include "agents/DocumentingAgent.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

AgentPicker::AgentPicker(const QString &accessibleName, QWidget *parent) : QWidget(parent)
{
    setFixedWidth(380);
    setToolTip(u"La IA con la que trabajas"_s);
    setAccessibleName(accessibleName);
    auto *row = Box::row(this, 4);
    for (const DocumentingAgent agent : DocumentingAgent::allCases()) {
        auto *segment = new StyledButton(QuietButtonStyle(false), agent.name(), this);
        segment->setCheckable(true);
        segment->setProperty("agent", agent.rawValue());
        connect(segment, &StyledButton::clicked, this, [this, raw = agent.rawValue()] { Q_EMIT picked(raw); });
        row->addWidget(segment, 1);
        m_segments.append(segment);
    }
}

void AgentPicker::setChosen(const QString &raw)
{
    for (StyledButton *segment : std::as_const(m_segments)) {
        const bool chosen = segment->property("agent").toString() == raw;
        // A click toggles a checkable button by itself, so a press on the chosen segment unchecks
        // it until this line checks it again. A raw value that no segment carries leaves them all
        // unchecked.
        segment->setChecked(chosen);
        segment->setButtonStyle(QuietButtonStyle(chosen));
    }
}

} // namespace tavorn
