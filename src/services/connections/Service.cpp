/*
 * Holds the fixed facts, logos and link tests of the services a product can connect to. Texts and
 * colours come from one table indexed by the enum value, so the table and the enum must keep the
 * same order. Logos are read from bundled resources on first use and kept in an array with the
 * same index. The questions about a product are answered by switches over its fields, except for
 * the metrics services, which are looked up in the user defaults.
 */
#include "services/connections/Service.h"

#include "services/metrics/MetricsConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

// Resources compiled into a static library need a reference to be linked in.
static void initServiceIconResources()
{
    // The macro declares an external function, so it must be expanded outside any namespace;
    // inside tavorn the linker would look for a symbol that does not exist.
    Q_INIT_RESOURCE(serviceicons);
}

namespace tavorn {

namespace {

// Plain pointers to literals let the whole table be constexpr; the accessors build a QString on
// each call. The glyph colour is meant to be drawn on top of the tint.
struct Facts
{
    const char16_t *name;
    const char16_t *shows;
    const char16_t *icon;
    QRgb tint;
    QRgb glyph;
    const char16_t *purpose;
};

constexpr QRgb white = 0xFFFFFF;

// Indexed by the case.
constexpr Facts facts[] = {
    {u"GitHub", u"Commits · PRs · releases", u"arrow.triangle.branch", 0xF3F3F3, 0x111214,
     u"Commits, PRs abiertos y comprobaciones. Cada release se convierte en una versión con las specs que trae."},
    {u"Vercel", u"Web en línea · despliegues", u"triangle.fill", 0x000000, white,
     u"Si la web está en línea, cada despliegue de producción y si alguno ha fallado."},
    {u"Expo", u"App Store · Google Play · OTA", u"iphone", 0x4630EB, white,
     u"Qué versión de la app hay en App Store y Google Play, cada build, envío y actualización OTA."},
    {u"App Store", u"A la venta · revisión · builds", u"apple.logo", 0x0D84FF, white,
     u"Para quien publica sin Expo: qué versión está a la venta, si hay otra en revisión o rechazada, y las "
     u"builds subidas."},
    {u"Google Play", u"Producción · pruebas", u"play.fill", 0x01875F, white,
     u"Para quien publica sin Expo: qué versión tiene cada canal (producción y pruebas), si se está publicando "
     u"por partes o se ha detenido."},
    {u"Supabase", u"Base de datos · migraciones", u"cylinder.split.1x2", 0x3ECF8E, 0x0B2A1C,
     u"Si la base de datos de producción está activa, la salud de sus servicios y las migraciones aplicadas."},
    {u"PostHog", u"Personas · eventos", u"chart.bar.xaxis", 0x1D4AFF, white,
     u"Cuántas personas usan el producto cada semana y qué hacen (sus eventos). Tavorn lo usa para saber si "
     u"una decisión funciona."},
    {u"Stripe", u"MRR · clientes de pago", u"creditcard", 0x635BFF, white,
     u"Ingresos: MRR, clientes de pago y lo cobrado en el último mes."},
    {u"RevenueCat", u"Suscripciones de las apps", u"arrow.triangle.2.circlepath", 0xF25A5A, white,
     u"Suscripciones de las apps: MRR, suscripciones y pruebas activas, ingresos y personas activas."},
    {u"Polar", u"MRR · suscripciones", u"snowflake", 0x0D0E11, white,
     u"Ingresos de Polar: MRR y suscripciones activas."},
    {u"Figma", u"Marcos · comentarios", u"paintbrush.pointed", 0x2C2C2C, white,
     u"Los marcos de tus archivos en solo lectura, unidos a su spec por el código en el nombre («S-7 · Pago»). "
     u"Desde Tavorn puedes comentar y el comentario sale en Figma."},
};

// Catches a service added without its row, or the reverse. It compares only the counts, so two
// swapped rows would still compile and show each other's texts.
static_assert(std::size(facts) == std::size(Service::cases));

const Facts &factsOf(Service service)
{
    // The enum counts from 0 without gaps: supabase is 5 and reads the sixth row.
    return facts[size_t(Service::Value(service))];
}

// The longer side of an SVG logo's image: enough for the largest icon at
// twice the pixel density.
constexpr int svgPixels = 256;

// An SVG is drawn into a new image at a set size, while other formats keep their own pixels. The
// suffix test is case-sensitive, which suits the lower-case extensions loadLogos builds.
std::optional<QImage> loadLogo(const QString &path)
{
    if (path.endsWith(u".svg"_s)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return std::nullopt;
        QSizeF size = renderer.defaultSize();
        // A logo without a usable size is treated as a square, which the scaling below makes 256
        // by 256. An empty size has no proportions to keep.
        if (size.isEmpty())
            size = QSizeF(1, 1);
        // The longer side becomes 256 and the other follows: 100 by 50 turns into 256 by 128.
        size.scale(svgPixels, svgPixels, Qt::KeepAspectRatio);
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, so without this the parts the logo leaves open
        // would show garbage.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        return image;
    }
    QImage image(path);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

QList<Service> Service::production()
{
    QList<Service> list = allCases();
    list.removeAll(Service(figma));
    return list;
}

bool Service::isMetrics() const
{
    // Every payment service counts as a metrics service as well; posthog is the one that brings in
    // no payments.
    return m_value == posthog || isPayments();
}

bool Service::isPayments() const
{
    return m_value == stripe || m_value == revenuecat || m_value == polar;
}

QString Service::name() const
{
    return QString::fromUtf16(factsOf(*this).name);
}

QString Service::shows() const
{
    return QString::fromUtf16(factsOf(*this).shows);
}

QString Service::purpose() const
{
    return QString::fromUtf16(factsOf(*this).purpose);
}

QString Service::icon() const
{
    return QString::fromUtf16(factsOf(*this).icon);
}

QColor Service::tint() const
{
    // fromRgb ignores the alpha byte, which is zero in the table's values, and gives an opaque
    // colour. fromRgba would make these colours fully transparent.
    return QColor::fromRgb(factsOf(*this).tint);
}

QColor Service::glyph() const
{
    return QColor::fromRgb(factsOf(*this).glyph);
}

Service::Logos Service::loadLogos(const QString &folder)
{
    Logos logos;
    const QDir dir(folder);
    // A service with no file keeps the empty optional it starts with, so the array always has a
    // slot for each service.
    for (const Service service : allCases()) {
        for (const QString &extension : {u"pdf"_s, u"png"_s, u"svg"_s}) {
            const QString path = dir.filePath(service.rawValue() + u'.' + extension);
            if (QFileInfo::exists(path)) {
                logos[size_t(Value(service))] = loadLogo(path);
                break;
            }
        }
    }
    return logos;
}

std::optional<QImage> Service::logo() const
{
    // The static is initialised on the first call only. The resources must be registered before
    // the folder is read, or the lookups could find no files and those misses would be kept for
    // the whole process.
    static const Logos logos = [] {
        initServiceIconResources();
        return loadLogos(u":/ServiceIcons"_s);
    }();
    return logos[size_t(m_value)];
}

std::optional<QString> Service::target(const Product &product, const UserDefaults &defaults) const
{
    switch (m_value) {
    case github:
        return product.githubRepo;
    case vercel:
        return product.vercelProjectName;
    case expo:
        return product.expoAppName;
    case appstore:
        return product.appStoreAppName;
    case googleplay:
        return product.playPackage;
    case supabase:
        return product.supabaseProjectName;
    case figma: {
        // Joining an empty list would give an empty string inside a filled optional, which callers
        // would take for a target.
        if (product.figmaFiles.isEmpty())
            return std::nullopt;
        QStringList names;
        for (const FigmaFileRef &file : product.figmaFiles)
            names.append(file.name);
        // Two files named Inicio and Pago give "Inicio, Pago".
        return names.join(u", "_s);
    }
    case posthog:
    case stripe:
    case revenuecat:
    case polar:
        return MetricsConnection::target(defaults, *this, product.id);
    }
    // Reached only with a value outside the enum. The switch has no default, so compilers can warn
    // when a new service is missing here.
    return std::nullopt;
}

// Must agree with target() on where a link is stored. For github, googleplay, figma and the
// metrics services both read the same value; vercel, expo, appstore and supabase are tested by
// their identifier, so they can be connected while target() gives nullopt.
bool Service::isConnected(const Product &product, const UserDefaults &defaults) const
{
    switch (m_value) {
    case github:
        return product.githubRepo.has_value();
    case vercel:
        return product.vercelProjectID.has_value();
    case expo:
        return product.expoAppID.has_value();
    case appstore:
        return product.appStoreAppID.has_value();
    case googleplay:
        return product.playPackage.has_value();
    case supabase:
        return product.supabaseProjectRef.has_value();
    case figma:
        return !product.figmaFiles.isEmpty();
    case posthog:
    case stripe:
    case revenuecat:
    case polar:
        return MetricsConnection::target(defaults, *this, product.id).has_value();
    }
    return false;
}

} // namespace tavorn
