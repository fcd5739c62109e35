/*
 * Loads one optional logo per service from a resource folder and keeps the set for the life of the
 * process. serviceLogo() fills the table on its first call, registering the resources before
 * reading them; later calls only look up an entry.
 */
#include "ui/style/ServiceLogos.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

// Resources compiled into a static library need a reference to be linked in.
static void initServiceIconResources()
{
    // This macro has to be used outside any namespace, hence the global function.
    Q_INIT_RESOURCE(serviceicons);
}

namespace tavorn {

namespace {

// The longer side of an SVG logo's image: enough for the largest icon at
// twice the pixel density.
constexpr int svgPixels = 256;

std::optional<QImage> loadLogo(const QString &path)
{
    if (path.endsWith(u".svg"_s)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return std::nullopt;
        QSizeF size = renderer.defaultSize();
        // An SVG without a usable size is treated as square. Otherwise proportions hold: 24 × 12
        // becomes 256 × 128.
        if (size.isEmpty())
            size = QSizeF(1, 1);
        size.scale(svgPixels, svgPixels, Qt::KeepAspectRatio);
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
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

ServiceLogos loadServiceLogos(const QString &folder)
{
    ServiceLogos logos;
    const QDir dir(folder);
    for (const Service service : Service::allCases()) {
        for (const QString &extension : {u"pdf"_s, u"png"_s, u"svg"_s}) {
            const QString path = dir.filePath(service.rawValue() + u'.' + extension);
            if (QFileInfo::exists(path)) {
                logos[size_t(Service::Value(service))] = loadLogo(path);
                // The first existing file settles the entry, even if it failed to load and left it
                // empty.
                break;
            }
        }
    }
    return logos;
}

std::optional<QImage> serviceLogo(Service service)
{
    static const ServiceLogos logos = [] {
        initServiceIconResources();
        return loadServiceLogos(u":/ServiceIcons"_s);
    }();
    return logos[size_t(Service::Value(service))];
}

} // namespace tavorn
