/*
 * Holds the fixed texts, symbols and colours of each service in one table and answers the getters
 * from it. A service's enum value is its index in that table, so the rows must stay in the order
 * of the enum. The grouping methods compare the value directly and do not use the table.
 */
#include "model/Service.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// One row of the table. The texts are UTF-16 literals, so the whole table can be constexpr; the
// getters turn them into QString.
struct Facts
{
    const char16_t *name;
    const char16_t *shows;
    const char16_t *icon;
    QRgb tint;
    QRgb glyph;
    const char16_t *purpose;
};

// Colours are written without alpha, which QColor::fromRgb ignores, so they come out opaque.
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

// Catches a service added without its row, or the reverse. It compares only the sizes, so two
// swapped rows would still compile and show the wrong facts.
static_assert(std::size(facts) == std::size(Service::cases));

const Facts &factsOf(Service service)
{
    // For example, googleplay is the fifth case, so its value is 4 and it reads facts[4].
    return facts[size_t(Service::Value(service))];
}

} // namespace

QList<Service> Service::production()
{
    // Starting from all cases keeps their order, and a newly added service is included unless it
    // is removed here too.
    QList<Service> list = allCases();
    list.removeAll(Service(figma));
    return list;
}

bool Service::isMetrics() const
{
    // Every payment service also counts as metrics, so a new one only has to be added to
    // isPayments().
    return m_value == posthog || isPayments();
}

bool Service::isPayments() const
{
    return m_value == stripe || m_value == revenuecat || m_value == polar;
}

QString Service::name() const
{
    // Reads up to the literal's terminating null and builds a new string on each call.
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
    return QColor::fromRgb(factsOf(*this).tint);
}

QColor Service::glyph() const
{
    return QColor::fromRgb(factsOf(*this).glyph);
}

} // namespace tavorn
