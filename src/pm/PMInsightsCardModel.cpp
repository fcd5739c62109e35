/*
 * Turns the app's state into plain values that the card can draw and compare. of() gathers the
 * insights, job, Claude Code status and reports, and decides from them which parts are visible and
 * which buttons are enabled. The seen insights are kept as a comma-separated list of IDs in the
 * user defaults: seen() reads it for of(), and markSeen() adds to it when the card leaves the
 * screen. Upper-case IDs are used on both sides so that they match.
 */
#include "pm/PMInsightsCardModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/RelativeDate.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "pm/PMInsightsCard.h"
#include "pm/PMState.h"
#include "ui/style/Theme.h"

#include <algorithm>

namespace tavorn {

namespace {

// No page ID, a page missing from the list and an empty code all give nullopt, so the card has a
// single case for "no code".
std::optional<QString> pageCode(const QList<PageSummary> &pages, const std::optional<QUuid> &pageID)
{
    if (!pageID)
        return std::nullopt;
    const auto page = std::ranges::find_if(pages, [&](const PageSummary &each) { return each.id == *pageID; });
    if (page == pages.end())
        return std::nullopt;
    const QString code = page->code().value_or(QString());
    return code.isEmpty() ? std::nullopt : std::optional(code);
}

// A known status with a path but no login gets the red dot and the session message. An unknown
// status is treated like a missing path and gets the faint dot.
std::optional<PMInsightsCardModel::ConnectPrompt> connectPrompt(const std::optional<ClaudeCode::Status> &status)
{
    if (status && status->loggedIn)
        return std::nullopt;
    if (!status || !status->path)
        return PMInsightsCardModel::ConnectPrompt{Theme::textFaint,
                                                  u"Para avisarte y revisar necesito Claude Code en este ordenador."_s};
    return PMInsightsCardModel::ConnectPrompt{
        Theme::red, u"No puedo usar Claude Code: no tiene la sesión iniciada. Mientras tanto no reviso ni aviso."_s};
}

PMInsightsCardModel::Report report(const PMReport &stored, const QDateTime &now)
{
    // A report whose kind isn't recognised still gets a row, with a general icon and title.
    const auto kind = stored.kind();
    return {stored.id,
            kind ? kind->icon() : u"doc.text.magnifyingglass"_s,
            kind ? kind->title() : u"Análisis"_s,
            RelativeDate::format(stored.date, now),
            stored.summary,
            stored.pageID};
}

// A failure belongs to the screen that asked for the job: a page's review
// shows its own on the page.
bool askedHere(const AppState &state)
{
    const QString &screen = state.ai().pmJobOrigin().screen;
    const auto product = state.selectedProductID();
    // A job without a screen counts as asked here, so its failure is not lost. Otherwise the
    // screen must be the home of the product selected now.
    return screen.isEmpty() || (product && screen == PMJobOrigin::home(*product));
}

} // namespace

PMInsightsCardModel PMInsightsCardModel::of(const AppState &state, const QSet<QString> &seen,
                                            const std::optional<QUuid> &current)
{
    const PMState &pm = state.pm();
    const auto &job = state.ai().pmJob();
    const auto &claude = state.ai().claudeStatus();
    const bool ready = claude && claude->loggedIn;
    const bool running = job && job->running;

    PMInsightsCardModel model;
    const QList<PMInsight> insights = pm.carouselInsights();
    const QList<PageSummary> pages = state.pages();
    qsizetype fresh = 0;
    for (const PMInsight &insight : insights) {
        // The stored IDs are upper case; another form would make a seen insight look new.
        const bool isNew = !seen.contains(Uuid::upper(insight.id));
        fresh += isNew ? 1 : 0;
        model.carousel.append({insight.id, PMInsightsCard::label(insight), PMInsightsCard::color(insight),
                               pageCode(pages, insight.pageID), insight.pageID, isNew, insight.displayTitle(),
                               insight.reason});
    }
    model.count = insights.size();
    if (fresh > 0)
        model.badge = badgeText(fresh);
    model.showsActions = ready;
    // During a job the buttons stay visible but disabled, and the last-search line gives way to
    // the job row.
    model.actionsEnabled = ready && !running;
    if (ready && !running)
        model.lastSearch = lastSearchLine(state);
    // A running job is shown wherever it was started, a failed one just where it was asked for,
    // and a successful one not at all.
    model.showsJobRow = job && (job->running || (job->error && askedHere(state)));
    model.connect = connectPrompt(claude);
    model.showsNothingUrgent = ready && insights.isEmpty() && !running;

    model.index = indexOf(insights, current);
    // With 3 insights and the second current, the index is 1, the text "2 de 3", and both arrows
    // are enabled. At index 2 the next arrow is off, since 3 < 3 is false. An empty list turns
    // both off, and the card then builds no carousel.
    model.position = u"%1 de %2"_s.arg(model.index + 1).arg(model.count);
    model.previousEnabled = model.index > 0;
    model.nextEnabled = model.index + 1 < model.count;

    // Read once, so the dates of the reports are measured from the same moment.
    const QDateTime now = state.clock().now();
    for (const PMReport &stored : pm.pmReports())
        model.reports.append(report(stored, now));
    return model;
}

QString PMInsightsCardModel::badgeText(qsizetype fresh)
{
    return fresh == 1 ? u"1 nuevo"_s : u"%1 nuevos"_s.arg(fresh);
}

// No current insight, or one that has left the list, means the first.
int PMInsightsCardModel::indexOf(const QList<PMInsight> &carousel, const std::optional<QUuid> &current)
{
    if (!current)
        return 0;
    const auto found = std::ranges::find_if(carousel, [&](const PMInsight &each) { return each.id == *current; });
    return found == carousel.end() ? 0 : int(found - carousel.begin());
}

std::optional<QString> PMInsightsCardModel::lastSearchLine(const AppState &state)
{
    const auto productID = state.selectedProductID();
    if (!productID)
        return std::nullopt;
    const auto at = state.pm().insightsAt(*productID);
    if (!at)
        return std::nullopt;
    // The relative date changes as time passes, which makes the model differ and the header
    // redraw.
    return u"Tavorn miró el producto %1. Vuelve a mirar solo cada día; solo avisa si encuentra algo que importe."_s.arg(
        RelativeDate::format(*at, state.clock().now()));
}

QSet<QString> PMInsightsCardModel::seen(const UserDefaults &defaults)
{
    QSet<QString> ids;
    // Skipping empty parts makes an unset key an empty set, not a set holding one empty ID.
    for (const QString &piece : defaults.string(seenKey).value_or(QString()).split(u',', Qt::SkipEmptyParts))
        ids.insert(piece);
    return ids;
}

// Adds to the stored IDs and removes none, so insights seen on other products' homes stay seen.
void PMInsightsCardModel::markSeen(UserDefaults &defaults, const QList<PMInsight> &insights)
{
    QSet<QString> ids = seen(defaults);
    const qsizetype before = ids.size();
    for (const PMInsight &insight : insights)
        ids.insert(Uuid::upper(insight.id));
    // Nothing new means no write, and so no needless change of the setting that the card listens
    // to.
    if (ids.size() == before)
        return;
    QStringList sorted(ids.begin(), ids.end());
    // QSet has no fixed order; sorting gives the same text for the same IDs.
    sorted.sort();
    defaults.setValue(seenKey, sorted.join(u','));
}

} // namespace tavorn
