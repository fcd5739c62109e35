#pragma once

#include "model/ColorPair.h"
#include "model/PageKind.h"
#include "model/Service.h"
#include "services/production/ProductionAlert.h"
#include "services/production/ProductionSnapshot.h"
#include "services/production/ProductionTimeline.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// What the lower area of the production screen shows: the activity card
// (the history, or Google Play's channels) and the side column's cards,
// read from the product's snapshot, which may not exist yet.
struct ProductionSideModel
{
    static constexpr int historyShown = 20;
    static constexpr int pullsShown = 10;
    static constexpr int lintsShown = 8;

    struct AlertRow
    {
        ProductionAlert::Level level;
        QString title;
        QString detail;
        // Set only when the alert has both a page and a button text.
        std::optional<QUrl> link;
        QString action;
        bool operator==(const AlertRow &) const = default;
    };

    struct PageChip
    {
        QUuid pageID;
        PageKind kind;
        QString code;
        QString title;
        bool operator==(const PageChip &) const = default;
    };

    struct PullBlock
    {
        qint64 number = 0;
        QString title;
        std::optional<QUrl> link;
        bool draft = false;
        QList<PageChip> cited;
        bool operator==(const PullBlock &) const = default;
    };

    struct HealthRow
    {
        QString label;
        bool ok = false;
        bool operator==(const HealthRow &) const = default;
    };

    struct LintRow
    {
        QString title;
        QString detail;
        bool error = false;
        std::optional<QUrl> guide;
        bool operator==(const LintRow &) const = default;
    };

    struct ReleaseRow
    {
        ColorPair dot;
        QString label;
        QString codes; // "código 41, 42", or empty
        QString status;
        bool operator==(const ReleaseRow &) const = default;
    };

    struct Channel
    {
        QString name;
        QString label;
        QList<ReleaseRow> releases;
        bool operator==(const Channel &) const = default;
    };

    // The activity card: "Canales" for Google Play, else "Lo que ha pasado".
    QString activityTitle;
    bool showsChannels = false;
    // What the card says while it lists nothing; empty when it lists.
    QString activityEmpty;
    QList<ProductionEvent> history;
    QList<Channel> channels;

    // "Necesita tu atención": no count without alerts, "Todo en orden." only
    // once a snapshot exists; a service that could not be read or reached
    // heads the alerts.
    std::optional<int> attentionCount;
    bool allGood = false;
    QList<AlertRow> alerts;

    // "En curso", GitHub only, with its state.
    std::optional<int> pullCount;
    QList<PullBlock> pulls;

    // "Servicios" and "Seguridad", Supabase only, with its state.
    bool showsSupabase = false;
    QString healthEmpty;
    QList<HealthRow> health;
    std::optional<int> lintCount;
    QList<LintRow> lints;
    // "Ver los <n> en Supabase" past the rows shown.
    std::optional<QUrl> allLints;

    bool operator==(const ProductionSideModel &) const = default;

    static ProductionSideModel of(const AppState &state, Service service,
                                  const std::optional<ProductionSnapshot> &snapshot);
    static QList<Channel> channelsOf(const GooglePlayState &play);
    static QList<PullBlock> pullsOf(const AppState &state, const GitHubState &gitHub);
    static QList<LintRow> lintsOf(const SupabaseState &supabase);
};

} // namespace tavorn
