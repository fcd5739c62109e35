#include "app/AppState.h"

#include "model/PageLink.h"
#include "platform/Error.h"
#include "services/connections/Service.h"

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

} // namespace

QCoro::Task<void> AppState::handle(QString link)
{
    QPointer<AppState> self(this);
    if (!m_phaseDecided) {
        // A cold start by a link: it acts once start() knows the session.
        co_await qCoro(this, &AppState::phaseWasDecided);
        if (!self)
            co_return;
    }
    if (const std::optional<QUuid> pageID = PageLink::pageID(link)) {
        co_await open(*pageID);
        co_return;
    }

    const QString host = writtenHost(link);
    const QUrl url(link);
    if (host == QLatin1String("agentes")) {
        setShowingAgentAccess(true);
    } else if (host == QLatin1String("ia")) {
        setShowingAISettings(true);
    } else if (host == QLatin1String("documentar")) {
        if (selectedProduct())
            setShowingDocumentWithAI(true);
    } else if (host == QLatin1String("tablero")) {
        show(Screen::board());
    } else if (host == QLatin1String("produccion")) {
        const std::optional<Product> product = selectedProduct();
        std::optional<Service> linked;
        if (product) {
            for (const Service service : Service::production()) {
                if (service.isConnected(*product)) {
                    linked = service;
                    break;
                }
            }
        }
        show(linked ? Screen::service(*linked) : Screen::connect());
    } else if (host == QLatin1String("conectar")) {
        const std::optional<Service> service = Service::fromRawValue(lastPathComponent(url));
        if (!service || !service->isDesign())
            show(Screen::connect());
        setConnecting(service);
    } else if (host == QLatin1String("auth-callback")) {
        co_await completeSignIn(link);
    }
}

QCoro::Task<void> AppState::completeSignIn(QString link)
{
    SupabaseClient *backend = client();
    if (!backend)
        co_return;
    Q_EMIT activationRequested();
    if (m_phase != Phase::signedOut)
        co_return;
    QPointer<AppState> self(this);
    std::optional<QString> failure;
    try {
        co_await backend->completeSignIn(QUrl(link));
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (!self)
        co_return;
    if (failure) {
        setErrorMessage(failure);
        co_return;
    }
    setErrorMessage(std::nullopt);
    co_await start();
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
        co_await selectProduct(productID);
        if (!self)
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
