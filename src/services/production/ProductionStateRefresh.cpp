/*
 * Runs one refresh loop for each kind of view while tickets for it are held. restart() begins a
 * run with a first pass; a pass awaits its loads and then arms the timer, whose timeout starts the
 * next pass, so the pause counts from the end of the work. release() and restart() raise the
 * loop's generation, and a pass that finds a different number after an await ends without arming
 * the timer.
 */
#include "services/production/ProductionState.h"

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/DetachedTask.h"
#include "services/connections/ServiceLinks.h"
#include "services/metrics/MetricsState.h"
#include "start/ProjectState.h"

#include <QPointer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavorn {

namespace {

std::chrono::milliseconds pause(ProductionState::Refresh refresh)
{
    return refresh == ProductionState::Refresh::screen ? 30s : 60s;
}

} // namespace

// Gives its holder's place back when the last copy goes.
struct ProductionState::Ticket
{
    // A view may hold its ticket longer than the state lives; there is then no place to give back.
    QPointer<ProductionState> state;
    Refresh refresh = Refresh::screen;

    ~Ticket()
    {
        if (state)
            state->release(refresh);
    }
};

ProductionState::RefreshTicket ProductionState::keepRefreshing(Refresh refresh)
{
    auto ticket = std::make_shared<Ticket>();
    ticket->state = this;
    ticket->refresh = refresh;
    // Only the first holder starts the loop; later ones join it without causing another pass.
    if (loop(refresh).holders++ == 0)
        restart(refresh);
    return ticket;
}

bool ProductionState::isRefreshing(Refresh refresh) const
{
    // Holders alone are not enough: with no product selected the loop is held but idle.
    return loop(refresh).holders > 0 && loop(refresh).productID.has_value();
}

void ProductionState::release(Refresh refresh)
{
    Loop &each = loop(refresh);
    if (--each.holders > 0)
        return;
    // A pass still waiting on its load ends without starting another.
    ++each.generation;
    each.productID.reset();
    each.timer.reset();
}

void ProductionState::restartLoops()
{
    for (const Refresh refresh : {Refresh::screen, Refresh::sidebar}) {
        if (loop(refresh).holders > 0)
            restart(refresh);
    }
}

void ProductionState::restart(Refresh refresh)
{
    Loop &each = loop(refresh);
    ++each.generation;
    each.productID = m_state.selectedProductID();
    if (!each.productID) {
        each.timer.reset();
        return;
    }
    // The timer is made once and kept across product changes, so its timeout is connected once and
    // starts one pass.
    if (!each.timer) {
        each.timer = m_state.clock().createTimer();
        connect(each.timer.get(), &ClockTimer::timeout, this, [this, refresh] { startPass(refresh, false); });
    }
    // A timeout left from the previous product would start a second pass beside the first one
    // below.
    each.timer->stop();
    startPass(refresh, true);
}

void ProductionState::startPass(Refresh refresh, bool first)
{
    startDetached(this, pass(refresh, loop(refresh).generation, first), logFailure(u"leer producción"_s));
}

QCoro::Task<void> ProductionState::pass(Refresh refresh, int generation, bool first)
{
    QPointer self(this);
    // Tests self first, because loop() reads a member of this object.
    const auto current = [&] { return self && loop(refresh).generation == generation; };
    if (refresh == Refresh::sidebar) {
        if (first) {
            co_await m_state.project().refreshProject();
            if (!current())
                co_return;
        }
        // Read anew: a service linked since the last pass counts.
        const std::optional<Product> product = m_state.selectedProduct();
        if (product && linksProduction(*product))
            co_await loadProduction(false);
        if (!current())
            co_return;
        co_await m_state.metrics().loadMetrics(false);
    } else {
        co_await loadProduction(false);
    }
    if (!current() || !loop(refresh).timer)
        co_return;
    loop(refresh).timer->start(pause(refresh));
}

bool ProductionState::linksProduction(const Product &product) const
{
    // Metrics services do not count here, as the sidebar's pass asks for metrics whatever this
    // returns.
    for (const Service service : Service::production()) {
        if (!service.isMetrics() && isServiceConnected(service, product, m_state.defaults()))
            return true;
    }
    return false;
}

} // namespace tavorn
