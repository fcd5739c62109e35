#include "app/AppState.h"

#include "app/LoginState.h"
#include "app/PageLinkTarget.h"
#include "app/SheetRequests.h"
#include "backend/SupabaseClient.h"
#include "model/PageLink.h"
#include "model/Service.h"
#include "platform/Error.h"
#include "services/connections/ServiceLinks.h"

#include <QCoroSignal>
#include <QPointer>

namespace tavorn {

namespace {

// The host of a link as written: QUrl lower-cases it while parsing, and
// hosts are compared letter for letter.
QString writtenHost(const QString &link)
{
    const qsizetype separator = link.indexOf(QLatin1String("://"));
    if (separator < 0)
        return {};
    const qsizetype start = separator + 3;
    qsizetype end = start;
    while (end < link.size() && link[end] != u'/' && link[end] != u'?' && link[end] != u'#')
        ++end;
    return link.mid(start, end - start);
}

QString lastPathComponent(const QUrl &url)
{
    const QStringList parts = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

// The screen of `tavorn://produccion`: the first production service linked
// to the selected product, or the connect screen.
AppScreen productionScreen(const std::optional<Product> &product, const UserDefaults &defaults)
{
    if (product) {
        for (const Service service : Service::production()) {
            if (isServiceConnected(service, *product, defaults))
                return AppScreen::service(service);
        }
    }
    return AppScreen::connect();
}

QCoro::Task<void> done()
{
    co_return;
}

} // namespace

struct AppState::LinkHost
{
    QStringView host;
    // Given the whole link; the ones that act at once return done().
    QCoro::Task<void> (*action)(AppState &state, const QString &link);
};

const AppState::LinkHost *AppState::linkHost(QStringView host)
{
    static constexpr LinkHost hosts[] = {
        {u"agentes",
         [](AppState &state, const QString &) {
             state.sheets().setShowingAgentAccess(true);
             return done();
         }},
        {u"ia",
         [](AppState &state, const QString &) {
             state.sheets().setShowingAISettings(true);
             return done();
         }},
        {u"documentar",
         [](AppState &state, const QString &) {
             if (state.selectedProduct())
                 state.sheets().setShowingDocumentWithAI(true);
             return done();
         }},
        {u"tablero",
         [](AppState &state, const QString &) {
             state.show(Screen::board());
             return done();
         }},
        {u"produccion",
         [](AppState &state, const QString &) {
             state.show(productionScreen(state.selectedProduct(), state.defaults()));
             return done();
         }},
        // A design service connects over the current screen; any other, or
        // an unknown one, over the connect screen.
        {u"conectar",
         [](AppState &state, const QString &link) {
             const std::optional<Service> service = Service::fromRawValue(lastPathComponent(QUrl(link)));
             if (!service || !service->isDesign())
                 state.show(Screen::connect());
             state.sheets().setConnecting(service);
             return done();
         }},
        {u"auth-callback", [](AppState &state, const QString &link) { return state.login().completeSignIn(link); }},
    };
    for (const LinkHost &entry : hosts) {
        if (entry.host == host)
            return &entry;
    }
    return nullptr;
}

QCoro::Task<void> AppState::handle(QString link)
{
    QPointer<AppState> self(this);
    if (!m_phaseDecided) {
        // A cold start by a link: it acts once start() knows the session.
        co_await qCoro(this, &AppState::phaseWasDecided);
        if (!self)
            co_return;
    }
    if (const std::optional<QUuid> pageID = pageLinkTarget(*this, link)) {
        co_await open(*pageID);
        co_return;
    }
    if (PageLink::pageCode(link))
        co_return; // no page has that code

    if (const LinkHost *entry = linkHost(writtenHost(link)))
        co_await entry->action(*this, link);
}

QCoro::Task<void> AppState::open(QUuid pageID)
{
    if (!m_store)
        co_return;
    const auto it = m_store->pages().constFind(pageID);
    if (it == m_store->pages().constEnd())
        co_return; // not on this machine: nothing to open
    const QUuid productID = it->productID;
    if (m_selectedProductID != productID) {
        QPointer<AppState> self(this);
        const CancellationToken session = m_sessionScope.token();
        co_await selectProduct(productID);
        if (!self || session.isCancelled())
            co_return;
    }
    setSelectedPageID(pageID);
}

void AppState::show(const Screen &screen)
{
    setSelectedPageID(std::nullopt);
    setScreen(screen);
}

} // namespace tavorn
