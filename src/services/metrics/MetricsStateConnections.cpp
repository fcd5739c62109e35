/*
 * Keeps the links between products and metrics services. A link has two halves under one name made
 * from service and product: a description in the settings and the key in the keychain, or in
 * m_heldKeys when the keychain cannot keep it. connectMetrics() proves the key with testRead()
 * before storing either half, then loads the figures; secret() reads the key back.
 * disconnectMetrics() undoes one link and forget() all of them, together with the figures they
 * brought.
 */
#include "services/metrics/MetricsState.h"

#include "app/AppState.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "services/connections/ConnectionsState.h"
#include "services/metrics/MetricsConnection.h"
#include "services/metrics/MetricsError.h"
#include "services/metrics/PolarClient.h"
#include "services/metrics/PostHogClient.h"
#include "services/metrics/RevenueCatClient.h"
#include "services/metrics/StripeClient.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The prefixes and infix Stripe puts in its keys.
const QString stripeLiveSecretPrefix = u"sk_live_"_s;
// Looked for anywhere in the key, so it matches restricted test keys (rk_test_) as well as secret
// ones (sk_test_).
const QString stripeTestMarker = u"_test_"_s;

// Builds the description that goes into the settings. The key is only inspected for Stripe's mode
// and is not part of the result.
MetricsConnection connectionFor(Service service, const QString &key, const QString &projectID, const QString &host)
{
    switch (service) {
    case Service::posthog:
        return {u"Proyecto "_s + projectID, projectID, host};
    case Service::stripe:
        return {key.contains(stripeTestMarker) ? u"Modo de pruebas"_s : u"Cuenta de Stripe"_s, QString(), QString()};
    case Service::revenuecat:
        return {u"Proyecto "_s + projectID, projectID, QString()};
    default:
        return {u"Organización de Polar"_s, QString(), QString()};
    }
}

// A storage name of a metrics link: "metrics.<service>.<PRODUCT>".
bool isLinkName(const QString &name)
{
    // Anchored at both ends, so forget() leaves alone other settings that merely begin with
    // "metrics.".
    static const QRegularExpression rule(
        u"\\Ametrics\\.(posthog|stripe|revenuecat|polar)\\.[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\\z"_s);
    return rule.match(name).hasMatch();
}

} // namespace

// The keychain comes first; a held key is used only when the keychain has nothing under the name.
std::optional<QString> MetricsState::secret(Service service, const QUuid &productID) const
{
    const QString name = MetricsConnection::key(service, productID);
    if (const std::optional<QByteArray> bytes = m_state.keychain().load(name)) {
        // Decoding runs when the result becomes a QString, so hasError() has to be asked after
        // that. Being stateless, the decoder counts a character cut off at the end as an error.
        // Bytes that are not UTF-8 give no key.
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(*bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    if (const auto held = m_heldKeys.constFind(name); held != m_heldKeys.cend())
        return *held;
    return std::nullopt;
}

// Makes one real request and drops the answer; success is simply not throwing. The arguments are
// taken by value because they must outlive the suspension.
QCoro::Task<void> MetricsState::testRead(Service service, QString key, QString projectID, QString host) const
{
    switch (service) {
    case Service::posthog: {
        const PostHogClient client(host, projectID, key, m_endpoints);
        co_await client.query(u"SELECT 1"_s);
        co_return;
    }
    case Service::stripe: {
        // Refused before a client exists, so no request is made with such a key.
        if (key.startsWith(stripeLiveSecretPrefix))
            throw MetricsError(u"Esa es la clave secreta completa. Crea una clave restringida (rk_…) con solo "
                               "lectura de suscripciones y cobros."_s);
        const StripeClient client(key, m_endpoints);
        co_await client.revenue(m_state.clock().now());
        co_return;
    }
    case Service::revenuecat: {
        const RevenueCatClient client(projectID, key, m_endpoints);
        co_await client.revenue();
        co_return;
    }
    default: {
        const PolarClient client(key, m_endpoints);
        co_await client.revenue();
        co_return;
    }
    }
}

QCoro::Task<void> MetricsState::connectMetrics(Service service, QString key, QString projectID, QString host)
{
    // The state may be destroyed while a request is pending, so self is checked before members are
    // used again.
    QPointer self(this);
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product || !service.isMetrics())
        co_return;
    key = key.trimmed();
    projectID = projectID.trimmed();
    // The link is its product's, whichever is selected when the service
    // answers; after a sign-out it is nobody's.
    const CancellationToken session = m_state.sessionScope();
    // A failure leaves the coroutine here, before the keychain or the settings are touched.
    co_await testRead(service, key, projectID, host);
    if (!self || session.isCancelled())
        co_return;

    const QString name = MetricsConnection::key(service, product->id);
    // Without a keyring the key lasts until quitting, and the user is told.
    if (m_state.keychain().save(key.toUtf8(), name)) {
        // Drops the copy held from an earlier connection whose key could not be kept.
        m_heldKeys.remove(name);
    } else {
        m_heldKeys.insert(name, key);
        m_state.connections().sayUnremembered();
    }
    const MetricsConnection connection = connectionFor(service, key, projectID, host);
    // The JSON text: the settings file keeps text as it is.
    m_state.defaults().setValue(name,
                                QString::fromUtf8(QJsonDocument(connection.toJson()).toJson(QJsonDocument::Compact)));
    // loadMetrics() reads the selected product. If another one is selected by now, the link is
    // stored all the same and its figures wait for a later load.
    if (m_state.selectedProductID() == product->id)
        co_await loadMetrics(true);
}

void MetricsState::disconnectMetrics(Service service)
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        return;
    const QString name = MetricsConnection::key(service, product->id);
    m_state.keychain().remove(name);
    m_heldKeys.remove(name);
    m_state.defaults().remove(name);

    // Edited as a copy, so observers see one change, made by setMetrics().
    SnapshotByProduct all = metrics();
    const auto snapshot = all.find(product->id);
    if (snapshot == all.end())
        return;
    snapshot->revenue.remove(service);
    snapshot->errors.remove(service);
    // PostHog's figures have fields of their own instead of an entry in revenue.
    if (service == Service::posthog) {
        snapshot->weeklyUsers.clear();
        snapshot->events.clear();
    }
    setMetrics(all);
}

void MetricsState::forget()
{
    // Raised first, so that a load already running finds its session over.
    ++m_session;
    for (const QString &name : m_state.defaults().keys()) {
        if (!isLinkName(name))
            continue;
        // The settings' names are what leads to the keychain entries, so the key goes before its
        // name.
        m_state.keychain().remove(name);
        m_state.defaults().remove(name);
    }
    m_heldKeys.clear();
    setMetrics({});
}

} // namespace tavorn
