/*
 * Shows the state of one product's release check and lets the person start a check by hand.
 * Look::of reduces the shared GitHub state to a text and two flags, and redraw applies them to the
 * widgets. The button changes no widget itself: it starts a task, and the GitHub feature's signals
 * bring the row up to date.
 */
#include "services/connections/ReleaseWatchRow.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "github/GitHubFeature.h"
#include "model/PageKind.h"
#include "services/production/ProductionState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/WrappedText.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

ReleaseWatchRow::Look ReleaseWatchRow::Look::of(const AppState &state, const QUuid &productID)
{
    const GitHubFeature &github = state.github();
    Look look;
    look.checking = github.gitHubChecking();
    // An error hides a note for the same product, and the general text appears only when there is
    // neither. The checking flag is set apart from this choice, so a text and the spinner can show
    // together.
    if (const auto error = github.gitHubErrors().constFind(productID); error != github.gitHubErrors().constEnd()) {
        look.text = *error;
        look.isError = true;
    } else if (const auto note = github.gitHubNotes().constFind(productID); note != github.gitHubNotes().constEnd()) {
        look.text = *note;
    } else {
        look.text = u"Cada release nuevo se convierte en una versión. Tavorn mira cada 10 minutos."_s;
    }
    return look;
}

namespace {

// A release the check finds shows in production at once, not at the loop's
// next pass.
QCoro::Task<void> checkThenRead(AppState &state)
{
    // The two loads are awaited in sequence: run side by side, production could be read before the
    // check had found the release. If the check throws, the second load does not run.
    co_await state.github().checkGitHub(true);
    co_await state.production().loadProduction(true);
}

} // namespace

ReleaseWatchRow::ReleaseWatchRow(AppState &state, QUuid productID, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_productID(productID),
      m_text(new WrappedText(this)),
      m_spinner(new Spinner(14, this)),
      m_check(new StyledButton(LinkButtonStyle(), u"Buscar ahora"_s, this))
{
    setObjectName(u"releaseWatch"_s);
    auto *row = Box::row(this, 8);
    row->addWidget(new SymbolView(u"shippingbox"_s, 12, PageKind(PageKind::changelog).color(), this), 0,
                   Qt::AlignVCenter);
    m_text->setObjectName(u"releaseWatchText"_s);
    followTheme(m_text, [this] { m_text->setTextFont(Theme::font(Theme::TextStyle::callout)); });
    row->addWidget(m_text, 1);
    row->addWidget(m_spinner);
    m_check->setObjectName(u"releaseWatchCheck"_s);
    m_check->setToolTip(u"Buscar releases nuevos en GitHub"_s);
    // The task holds the state by reference, so the state has to outlive it; it uses nothing of
    // the row itself.
    connect(m_check, &StyledButton::clicked, this, [this] { startStateTask(m_state, checkThenRead(m_state)); });
    row->addWidget(m_check);
    GitHubFeature &github = state.github();
    // The errors and notes are keyed by product, and a change for another product also triggers a
    // redraw. That is harmless, since redraw looks up this row's own id again.
    connect(&github, &GitHubFeature::gitHubErrorsChanged, this, &ReleaseWatchRow::redraw);
    connect(&github, &GitHubFeature::gitHubNotesChanged, this, &ReleaseWatchRow::redraw);
    connect(&github, &GitHubFeature::gitHubCheckingChanged, this, &ReleaseWatchRow::redraw);
    redraw();
}

void ReleaseWatchRow::redraw()
{
    const Look look = Look::of(m_state, m_productID);
    m_text->setText(look.text);
    m_text->setColor(look.isError ? Theme::accent : Theme::textMuted);
    m_spinner->setVisible(look.checking);
    // The button is off during a check, whoever started it, because the flag comes from the shared
    // feature and not from this row's click.
    m_check->setEnabled(!look.checking);
}

} // namespace tavorn
