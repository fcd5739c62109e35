// the logos read from a folder, and the advice on what to connect.
#include "StateFixture.h"
#include "TavornTest.h"
#include "services/connections/ServiceLinks.h"
#include "ui/style/ServiceLogos.h"

// The service catalogue: raw values, groups, what a product is linked to,
#include "model/Service.h"
#include "platform/Uuid.h"
#include "services/metrics/MetricsConnection.h"
#include "services/metrics/ServiceAdvice.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// The QFile is closed and flushed when it goes out of scope, so the bytes are on disk by the time
// the caller loads the folder. A failed open ends only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// QImage::save picks the format from the extension of the path, so the path must end in .png.
void writePng(const QString &path, QColor color)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(color);
    QVERIFY(image.save(path));
}

// Links a metrics service the way the app reads it back: a JSON record in the settings, under a
// key made of the service and the product. The product itself is not touched, so the same Product
// value can be linked in one set of settings and not in another.
void linkMetrics(UserDefaults &defaults, Service service, const QUuid &product, const QString &label)
{
    const MetricsConnection connection{label, u"42"_s, QString()};
    defaults.setValue(MetricsConnection::key(service, product),
                      QJsonDocument(connection.toJson()).toJson(QJsonDocument::Compact));
}

// Keeps the order of the advice, so the comparisons below check the ranking as well as which
// services are named.
QStringList services(const QList<ServiceAdvice> &advice)
{
    QStringList names;
    for (const ServiceAdvice &item : advice)
        names.append(item.service.rawValue());
    return names;
}

} // namespace

class ServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty second column means the text is not a service. Matching is exact: no case folding
    // and no trimming, so "GitHub" and "vercel " are both refused.
    void rawValuesAreExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("service");
        QTest::newRow("github") << u"github"_s << u"github"_s;
        QTest::newRow("googleplay") << u"googleplay"_s << u"googleplay"_s;
        QTest::newRow("capitalised") << u"GitHub"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("trailing space") << u"vercel "_s << QString();
    }
    void rawValuesAreExact()
    {
        QFETCH(QString, text);
        QFETCH(QString, service);
        const std::optional<Service> read = Service::fromRawValue(text);
        QCOMPARE(read ? read->rawValue() : QString(), service);
    }

    void groupsKeepDeclarationOrder()
    {
        // Ten services from GitHub to Polar, with Figma left out. Adding or moving a service has
        // to be reflected in these checks.
        const QList<Service> production = Service::production();
        QCOMPARE(production.size(), 10);
        QCOMPARE(production.first(), Service::github);
        QCOMPARE(production.last(), Service::polar);
        QVERIFY(!production.contains(Service::figma));
        QStringList metrics, payments;
        for (const Service service : Service::allCases()) {
            if (service.isMetrics())
                metrics.append(service.id());
            if (service.isPayments())
                payments.append(service.id());
        }
        // Each payment service is also a metrics one; PostHog is the metrics service that takes no
        // payments. Both lists come out in the order of allCases().
        QCOMPARE(metrics, (QStringList{u"posthog"_s, u"stripe"_s, u"revenuecat"_s, u"polar"_s}));
        QCOMPARE(payments, (QStringList{u"stripe"_s, u"revenuecat"_s, u"polar"_s}));
        QCOMPARE(Service(Service::appstore).name(), u"App Store"_s);
        QCOMPARE(Service(Service::googleplay).shows(), u"Producción · pruebas"_s);
        QCOMPARE(Service(Service::supabase).tint(), QColor(0x3E, 0xCF, 0x8E));
        QCOMPARE(Service(Service::supabase).glyph(), QColor(0x0B, 0x2A, 0x1C));
        QCOMPARE(Service(Service::vercel).glyph(), QColor(Qt::white));
    }

    // The link test reads the identifier, the target the name.
    void targetsAndLinksOfAProduct()
    {
        test::StateFixture f;
        Product product = test::StateFixture::makeProduct(u"Alfa"_s);
        product.vercelProjectID = u"prj_1"_s;
        product.playPackage = QString(); // empty counts as present
        QVERIFY(isServiceConnected(Service(Service::vercel), product, f.defaults));
        // Linked but without a name to show: only the identifier was set, so callers have to cope
        // with a connected service whose target is nullopt.
        QCOMPARE(serviceTarget(Service(Service::vercel), product, f.defaults), std::nullopt);
        QVERIFY(isServiceConnected(Service(Service::googleplay), product, f.defaults));
        QVERIFY(!isServiceConnected(Service(Service::supabase), product, f.defaults));

        const Service figma = Service::figma;
        QVERIFY(!isServiceConnected(figma, product, f.defaults));
        QCOMPARE(serviceTarget(figma, product, f.defaults), std::nullopt);
        // For Figma the list of files is the link: none means not connected, and the target is
        // their names joined with a comma, "Inicio" and then "Inicio, Pago".
        product.figmaFiles = {{u"k1"_s, u"Inicio"_s}};
        QCOMPARE(serviceTarget(figma, product, f.defaults), u"Inicio"_s);
        product.figmaFiles.append({u"k2"_s, u"Pago"_s});
        QCOMPARE(serviceTarget(figma, product, f.defaults), u"Inicio, Pago"_s);
        QVERIFY(isServiceConnected(figma, product, f.defaults));
    }

    // A metrics link lives in this machine's settings: another machine, or
    // another product, sees the same record unlinked.
    void metricsLinksAreThisMachines()
    {
        // Each fixture brings its own settings, so two of them play two machines looking at the
        // same product.
        test::StateFixture here;
        test::StateFixture elsewhere;
        const Product product = test::StateFixture::makeProduct(u"Alfa"_s);
        const Product other = test::StateFixture::makeProduct(u"Beta"_s);
        linkMetrics(here.defaults, Service::stripe, product.id, u"Cuenta de Stripe"_s);
        // The label is a number where text is expected. The key exists, but the record does not
        // read as a connection, so PostHog must count as unlinked below.
        here.defaults.setValue(MetricsConnection::key(Service::posthog, product.id), u"{\"label\": 3}"_s);

        const Service stripe = Service::stripe;
        QCOMPARE(serviceTarget(stripe, product, here.defaults), u"Cuenta de Stripe"_s);
        QVERIFY(isServiceConnected(stripe, product, here.defaults));
        QVERIFY(!isServiceConnected(stripe, product, elsewhere.defaults));
        QVERIFY(!isServiceConnected(stripe, other, here.defaults));
        QVERIFY(!isServiceConnected(Service(Service::posthog), product, here.defaults));
        // The identifier is in uppercase here, so for a given product the key is "metrics.stripe."
        // and its uppercase UUID. Changing this format would leave links already saved under the
        // old key unread.
        QCOMPARE(MetricsConnection::key(stripe, product.id), u"metrics.stripe."_s + Uuid::upper(product.id));
    }

    void logosAreTheFirstNameThatExists()
    {
        QTemporaryDir folder;
        // Stripe has a broken PDF next to a good PNG. The choice is made by which file exists, not
        // by which can be read, so there is no falling back to the PNG.
        writeFile(folder.filePath(u"stripe.pdf"_s), "not a pdf");
        writePng(folder.filePath(u"stripe.png"_s), Qt::red);
        // PostHog has a PNG and an SVG; the blue pixel checked below shows that the PNG comes
        // before the SVG.
        writePng(folder.filePath(u"posthog.png"_s), Qt::blue);
        writeFile(folder.filePath(u"posthog.svg"_s), "<svg/>");
        // Twice as wide as it is high, 20 by 10. The test checks that ratio and not a size in
        // pixels, so the size at which an SVG is drawn may change as long as its shape is kept.
        writeFile(folder.filePath(u"polar.svg"_s),
                  "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10'><rect width='20' height='10'/></svg>");
        // With no other Figma file in the folder, an SVG that cannot be read gives no logo, the
        // same result as GitHub, which has no file at all.
        writeFile(folder.filePath(u"figma.svg"_s), "broken");
        const ServiceLogos logos = loadServiceLogos(folder.path());
        // The logos are indexed by the numeric value of the service, so a slot belongs to a
        // service through its place in the enumeration.
        const auto logo = [&](Service service) { return logos[size_t(Service::Value(service))]; };
        QVERIFY(!logo(Service::stripe)); // the unreadable PDF wins and gives nothing
        QVERIFY(logo(Service::posthog));
        QCOMPARE(logo(Service::posthog)->pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(logo(Service::polar));
        QCOMPARE(logo(Service::polar)->width(), 2 * logo(Service::polar)->height());
        QVERIFY(!logo(Service::figma));
        QVERIFY(!logo(Service::github));

        // The bundled ones.
        QVERIFY(serviceLogo(Service(Service::github)));
        // Not every service has a bundled logo, so whoever draws one has to handle its absence.
        QVERIFY(!serviceLogo(Service(Service::posthog)));
    }

    void adviceRules()
    {
        test::StateFixture f;
        Product product = test::StateFixture::makeProduct(u"Alfa"_s);
        // Nothing linked, no folder: only GitHub.
        QCOMPARE(services(ServiceAdvice::of(product, std::nullopt, f.defaults)), QStringList{u"github"_s});

        // The folder's services come first, with their own reason, and a
        // service is advised once.
        ProjectStatus status;
        // Detected as GitHub, Stripe, Expo but advised as GitHub, Expo, Stripe: the result does
        // not keep the order of detection. GitHub is also the advice for a product with nothing
        // linked, and still appears once.
        status.detected = {Service::github, Service::stripe, Service::expo};
        const QList<ServiceAdvice> fromCode = ServiceAdvice::of(product, status, f.defaults);
        QCOMPARE(services(fromCode), (QStringList{u"github"_s, u"expo"_s, u"stripe"_s}));
        QCOMPARE(fromCode[0].reason,
                 u"Tu código usa GitHub, pero no está conectado: conéctalo para verlo desde Tavorn."_s);

        // An app linked through Expo: analytics, subscriptions and both stores.
        product.githubRepo = u"ana/alfa"_s;
        // The repository is set too, so GitHub drops out of the advice. With an app identifier the
        // payment advice is RevenueCat and not Stripe, and Vercel is not suggested.
        product.expoAppID = u"app"_s;
        QCOMPARE(services(ServiceAdvice::of(product, std::nullopt, f.defaults)),
                 (QStringList{u"posthog"_s, u"revenuecat"_s, u"appstore"_s, u"googleplay"_s}));

        // A web without apps: Stripe, not RevenueCat; a paid one neither.
        product.expoAppID.reset();
        product.vercelProjectID = u"prj"_s;
        QCOMPARE(services(ServiceAdvice::of(product, std::nullopt, f.defaults)),
                 (QStringList{u"posthog"_s, u"stripe"_s}));
        // One payment service is enough: with Polar linked, Stripe is no longer advised and only
        // PostHog is left of the two.
        linkMetrics(f.defaults, Service::polar, product.id, u"Organización de Polar"_s);
        QCOMPARE(services(ServiceAdvice::of(product, std::nullopt, f.defaults)), QStringList{u"posthog"_s});

        // A repository alone: Vercel for the web it may have.
        product.vercelProjectID.reset();
        QCOMPARE(services(ServiceAdvice::of(product, std::nullopt, f.defaults)), QStringList{u"vercel"_s});
    }
};

TAVORN_TEST_MAIN(ServiceTest)
#include "tst_service.moc"
