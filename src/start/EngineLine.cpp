/*
 * Shows a small line saying whether Tavorn can think with this computer's Claude Code, with a link
 * to the AI settings. The constructor builds the check, the text and the link. refresh() then asks
 * EngineReadiness about the current status, shows or hides the check and picks the sentence, and
 * it runs again on claudeStatusChanged.
 */
#include "start/EngineLine.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "start/EngineReadiness.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

EngineLine::EngineLine(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"engineLine"_s);
    auto *row = Box::row(this, 6);
    m_check = new SymbolView(u"checkmark"_s, 10, Theme::textFaint, this);
    row->addWidget(m_check);
    m_text = new WrappedText(this);
    m_text->setObjectName(u"engineLineText"_s);
    m_text->setColor(Theme::textFaint);
    // One line where there is room for it; a narrow place wraps it.
    m_text->setPreferredWidth(QWIDGETSIZE_MAX);
    followTheme(m_text, [text = m_text] { text->setTextFont(Theme::font(12)); });
    // Centred with the check and the button, also in a taller row.
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    auto *settings = new StyledButton(LinkButtonStyle(), u"Ajustes"_s, this);
    settings->setObjectName(u"engineLineSettings"_s);
    settings->setToolTip(u"Con qué piensa Tavorn y qué hace por su cuenta"_s);
    // The pointer is captured by value because the callback also serves later theme changes, when
    // this local variable is gone.
    followTheme(settings, [settings] {
        settings->setFont(Theme::font(12));
        setTextColor(settings, Theme::accent);
    });
    // The click only sets a flag in the shared sheet state; this widget opens no dialog itself.
    connect(settings, &StyledButton::clicked, this, [this] { m_state.sheets().setShowingAISettings(true); });
    row->addWidget(settings);
    row->addStretch(1);
    connect(&state.ai(), &AIState::claudeStatusChanged, this, &EngineLine::refresh);
    // The signal tells only of later changes, so the present status has to be read once here.
    refresh();
}

QString EngineLine::sentence(bool ready)
{
    return ready ? u"Pienso con Claude Code de este ordenador, con tu suscripción."_s
                 : u"Para pensar uso tu Claude Code; te lo pido al empezar."_s;
}

void EngineLine::refresh()
{
    const bool ready = EngineReadiness::ready(m_state.ai().claudeStatus());
    // A hidden widget takes no room in a Qt layout, so without the check the text moves up to the
    // start of the row.
    m_check->setVisible(ready);
    m_text->setText(sentence(ready));
}

} // namespace tavorn
