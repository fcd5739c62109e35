#pragma once

#include "app/Observed.h"
#include "model/PageSummary.h"
#include "model/Product.h"
#include "model/Service.h"
#include "platform/CancellationToken.h"
#include "services/production/ProductionAlert.h"
#include "services/production/ProductionSnapshot.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace tavorn {

class AppState;
class ClockTimer;

// The last production picture of each product, the one load that may run,
// the alerts read from a picture and the refresh loops of the views that
// show production. Snapshots live in memory only and are forgotten at
// sign-out.
class ProductionState final : public QObject
{
    Q_OBJECT
public:
    using SnapshotByProduct = QHash<QUuid, ProductionSnapshot>;
    template <typename T> using Read = std::pair<std::optional<T>, std::optional<QString>>;

    // The views that keep a product's production fresh while on screen.
    enum class Refresh { screen, sidebar };
    // Held by a view while it is on screen; the loop stops with the last
    // holder of its kind.
    using RefreshTicket = std::shared_ptr<void>;

    explicit ProductionState(AppState &state);
    ~ProductionState() override;

    // Snapshots have no equality: every assignment signals.
    TAVORN_OBSERVED_HANDLE(SnapshotByProduct, production, setProduction);
    TAVORN_OBSERVED(bool, productionLoading, setProductionLoading, false);

    // Reads every linked service of the selected product side by side and
    // stores the snapshot under that product, whatever is selected when the
    // reads end; a service it cannot reach keeps its earlier state. Each
    // request keeps to the endpoints' time limit; no refusal forgets an
    // account. A snapshot younger than reuseSeconds() is kept unless
    // `force`. One load runs at a time per product, and another product's
    // starts at once: an unforced call during that product's load returns at
    // once, a forced one makes one more load follow it and returns when that
    // ends. productionLoading() tells of the selected product's. Never
    // throws.
    QCoro::Task<void> loadProduction(bool force);
    // Ends the selected product's running load at once (a queued read is
    // dropped): each stopped service keeps what the last snapshot had of it.
    void stopLoading();
    // 360 s for a repository read without a GitHub token (its rate limit is
    // low), else 120 s.
    int reuseSeconds(const Product &product) const;

    // What asks for action in the snapshot, section by section in a fixed
    // order (Vercel, Expo, App Store, Google Play, Supabase, GitHub); with a
    // service, only that service's section.
    QList<ProductionAlert> productionAlerts(const ProductionSnapshot &snapshot,
                                            std::optional<Service> service = std::nullopt) const;
    // The same, of given pages and time: what the member reads from the
    // state.
    static QList<ProductionAlert> productionAlerts(const ProductionSnapshot &snapshot, std::optional<Service> service,
                                                   const QList<PageSummary> &pages, const QDateTime &now);
    // The selected product's pages whose codes the text cites, by number.
    QList<PageSummary> citedPages(const QString &text) const;
    static QList<PageSummary> citedPages(const QString &text, const QList<PageSummary> &pages);

    // Starts the kind's refresh loop for the selected product (again when
    // another is selected) while the ticket is held. The screen asks for an
    // unforced load at once and 30 s after each pass; the sidebar reads the
    // code folder once, then asks, while a production service is linked,
    // every 60 s, reading the product anew on each pass.
    RefreshTicket keepRefreshing(Refresh refresh);
    bool isRefreshing(Refresh refresh) const;

    // The signed-in user's snapshots go; a load still running stores
    // nothing.
    void forgetSession();

Q_SIGNALS:
    void productionChanged();
    void productionLoadingChanged();
    // After each completed load, with the product it read and its new
    // snapshot: what the notifications take alerts from.
    void productionLoaded(const tavorn::Product &product, const tavorn::ProductionSnapshot &snapshot);
    // After the last queued load of a run of loads of one product.
    void loadsEnded();

private:
    struct Ticket;
    struct Loop
    {
        int holders = 0;
        int generation = 0;
        std::optional<QUuid> productID;
        std::unique_ptr<ClockTimer> timer;
    };

    QCoro::Task<void> read(Product product);
    QCoro::Task<Read<GitHubState>> loadGitHubState(Product product, CancellationToken stop);
    QCoro::Task<Read<VercelState>> loadVercelState(Product product, CancellationToken stop);
    void showLoading();

    Loop &loop(Refresh refresh) { return m_loops[std::size_t(refresh)]; }
    const Loop &loop(Refresh refresh) const { return m_loops[std::size_t(refresh)]; }
    void release(Refresh refresh);
    void restartLoops();
    void restart(Refresh refresh);
    void startPass(Refresh refresh, bool first);
    QCoro::Task<void> pass(Refresh refresh, int generation, bool first);
    bool linksProduction(const Product &product) const;

    AppState &m_state;
    // The products whose load runs, each with whether another read follows.
    QHash<QUuid, bool> m_loads;
    int m_session = 0;
    // Each running load's stop, by product.
    QHash<QUuid, CancellationToken> m_stops;
    std::array<Loop, 2> m_loops;
};

} // namespace tavorn
