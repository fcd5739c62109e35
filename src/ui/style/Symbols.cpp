/*
 * Maps symbol names to SVG files in the resources and renders them in a single colour. A name goes
 * through fileOf() to a file and through resourcePath() to a resource path, and tinted() turns
 * that into an image of an exact pixel size. paint() keeps those images in Qt's pixmap cache,
 * while pixmap() and icon() render afresh on each call. Names without an entry take the same path
 * with the fallback file, so callers need not check contains() first.
 */
#include "ui/style/Symbols.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

// Resources compiled into a static library need a reference to be linked in.
static void initSymbolResources()
{
    // Q_INIT_RESOURCE declares a function and calls it, which fails to link from inside a
    // namespace. That is why this wrapper stands outside tavorn::Symbols.
    Q_INIT_RESOURCE(symbols);
}

namespace tavorn::Symbols {

namespace {

// Each symbol name the views use, and the icon of src/resources/symbols that
// draws it. Where the icon set has no exact match the nearest icon was
// chosen on purpose (flask → eyedropper, hand.raised → hand-index…).
const QHash<QString, QString> &registry()
{
    // Built on the first call and shared from then on. The values are bare file names;
    // resourcePath() adds the folder and the suffix. Keys have to be unique, because a hash keeps
    // one value per key and a second entry for a name would silently replace the first.
    static const QHash<QString, QString> table{
        {u"apple.logo"_s, u"apple"_s},
        {u"arrow.down.circle"_s, u"arrow-down-circle"_s},
        {u"arrow.down.circle.fill"_s, u"arrow-down-circle-fill"_s},
        {u"arrow.left.arrow.right"_s, u"arrow-left-right"_s},
        {u"arrow.right.and.line.vertical.and.arrow.left"_s, u"arrows-angle-contract"_s},
        {u"arrow.right.circle"_s, u"arrow-right-circle"_s},
        {u"arrow.triangle.2.circlepath"_s, u"arrow-repeat"_s},
        {u"arrow.triangle.branch"_s, u"diagram-2"_s},
        {u"arrow.triangle.merge"_s, u"sign-merge-right"_s},
        {u"arrow.triangle.pull"_s, u"arrow-down-up"_s},
        {u"arrow.up.circle"_s, u"arrow-up-circle"_s},
        {u"arrow.up.forward.app"_s, u"box-arrow-up-right"_s},
        {u"arrow.up.right.square"_s, u"arrow-up-right-square"_s},
        {u"book"_s, u"book"_s},
        {u"bubble.left"_s, u"chat-left"_s},
        {u"calendar"_s, u"calendar"_s},
        {u"chart.bar.xaxis"_s, u"bar-chart"_s},
        {u"chart.line.uptrend.xyaxis"_s, u"graph-up"_s},
        {u"checklist"_s, u"list-check"_s},
        {u"checkmark"_s, u"check-lg"_s},
        {u"checkmark.circle"_s, u"check-circle"_s},
        {u"checkmark.circle.fill"_s, u"check-circle-fill"_s},
        {u"checkmark.seal"_s, u"patch-check"_s},
        {u"checkmark.seal.fill"_s, u"patch-check-fill"_s},
        {u"checkmark.square"_s, u"check-square"_s},
        {u"checkmark.square.fill"_s, u"check-square-fill"_s},
        {u"chevron.down"_s, u"chevron-down"_s},
        {u"chevron.left"_s, u"chevron-left"_s},
        {u"chevron.right"_s, u"chevron-right"_s},
        {u"circle"_s, u"circle"_s},
        {u"circle.dotted"_s, u"dash-circle-dotted"_s},
        {u"circle.lefthalf.filled"_s, u"circle-half"_s},
        {u"creditcard"_s, u"credit-card"_s},
        {u"curlybraces"_s, u"braces"_s},
        {u"cylinder.split.1x2"_s, u"database"_s},
        {u"diamond.fill"_s, u"diamond-fill"_s},
        {u"doc.badge.arrow.up"_s, u"file-earmark-arrow-up"_s},
        {u"doc.badge.plus"_s, u"file-earmark-plus"_s},
        {u"doc.on.doc"_s, u"files"_s},
        {u"doc.text"_s, u"file-earmark-text"_s},
        {u"doc.text.magnifyingglass"_s, u"file-earmark-richtext"_s},
        {u"ellipsis"_s, u"three-dots"_s},
        {u"exclamationmark.bubble"_s, u"chat-square-quote"_s},
        {u"exclamationmark.circle"_s, u"exclamation-circle"_s},
        {u"exclamationmark.triangle"_s, u"exclamation-triangle"_s},
        {u"exclamationmark.triangle.fill"_s, u"exclamation-triangle-fill"_s},
        {u"eye"_s, u"eye"_s},
        {u"flask"_s, u"eyedropper"_s},
        {u"folder"_s, u"folder"_s},
        {u"globe"_s, u"globe"_s},
        {u"hammer"_s, u"hammer"_s},
        {u"hand.raised"_s, u"hand-index"_s},
        {u"icloud.slash"_s, u"cloud-slash"_s},
        {u"iphone"_s, u"phone"_s},
        {u"ladybug"_s, u"bug"_s},
        {u"largecircle.fill.circle"_s, u"record-circle"_s},
        {u"lightbulb"_s, u"lightbulb"_s},
        {u"link"_s, u"link-45deg"_s},
        {u"list.bullet"_s, u"list-ul"_s},
        {u"list.bullet.clipboard"_s, u"clipboard"_s},
        {u"list.bullet.rectangle"_s, u"card-list"_s},
        {u"list.number"_s, u"list-ol"_s},
        {u"lock"_s, u"lock"_s},
        {u"lock.fill"_s, u"lock-fill"_s},
        {u"lock.shield"_s, u"shield-lock"_s},
        {u"magnifyingglass"_s, u"search"_s},
        {u"map"_s, u"map"_s},
        {u"mappin.and.ellipse"_s, u"geo-alt"_s},
        {u"minus"_s, u"dash-lg"_s},
        {u"note.text"_s, u"sticky"_s},
        {u"paintbrush"_s, u"palette"_s},
        {u"paintbrush.pointed"_s, u"brush"_s},
        {u"paperplane"_s, u"send"_s},
        {u"pencil"_s, u"pencil"_s},
        {u"pencil.and.list.clipboard"_s, u"clipboard2-check"_s},
        {u"pencil.and.scribble"_s, u"vector-pen"_s},
        {u"person.2"_s, u"people"_s},
        {u"person.2.wave.2"_s, u"people-fill"_s},
        {u"person.crop.circle"_s, u"person-circle"_s},
        {u"person.crop.circle.badge.exclamationmark"_s, u"person-exclamation"_s},
        {u"photo"_s, u"image"_s},
        {u"play.fill"_s, u"play-fill"_s},
        {u"plus"_s, u"plus-lg"_s},
        {u"plus.circle"_s, u"plus-circle"_s},
        {u"plus.circle.fill"_s, u"plus-circle-fill"_s},
        {u"questionmark.bubble"_s, u"chat-left-dots"_s},
        {u"questionmark.circle"_s, u"question-circle"_s},
        {u"rectangle.on.rectangle"_s, u"window-stack"_s},
        {u"rectangle.split.3x1"_s, u"layout-three-columns"_s},
        {u"shippingbox"_s, u"box-seam"_s},
        {u"sidebar.left"_s, u"layout-sidebar"_s},
        {u"sidebar.right"_s, u"layout-sidebar-reverse"_s},
        {u"signpost.right.and.left"_s, u"signpost-split"_s},
        {u"snowflake"_s, u"snow"_s},
        {u"sparkles"_s, u"stars"_s},
        {u"square"_s, u"square"_s},
        {u"square.and.pencil"_s, u"pencil-square"_s},
        {u"square.grid.2x2"_s, u"grid"_s},
        {u"square.split.2x1"_s, u"layout-split"_s},
        {u"square.stack"_s, u"stack"_s},
        {u"square.stack.3d.up"_s, u"layers"_s},
        {u"square.text.square"_s, u"card-text"_s},
        {u"storefront"_s, u"shop"_s},
        {u"tablecells"_s, u"table"_s},
        {u"text.alignleft"_s, u"text-left"_s},
        {u"text.bubble"_s, u"chat-left-text"_s},
        {u"text.quote"_s, u"quote"_s},
        {u"textformat.size"_s, u"type-h2"_s},
        {u"textformat.size.larger"_s, u"type-h1"_s},
        {u"textformat.size.smaller"_s, u"type-h3"_s},
        {u"trash"_s, u"trash3"_s},
        {u"tray"_s, u"inbox"_s},
        {u"tray.and.arrow.down"_s, u"box-arrow-in-down"_s},
        {u"tray.full"_s, u"inboxes"_s},
        {u"triangle.fill"_s, u"triangle-fill"_s},
        {u"waveform.path.ecg"_s, u"activity"_s},
        {u"wifi.slash"_s, u"wifi-off"_s},
        {u"wrench.and.screwdriver"_s, u"tools"_s},
        {u"xmark"_s, u"x-lg"_s},
        {u"xmark.circle"_s, u"x-circle"_s},
        {u"xmark.circle.fill"_s, u"x-circle-fill"_s},
    };
    return table;
}

// What an unknown name draws: a plain ring, so a missing entry shows as a
// neutral mark instead of a gap.
const QString fallbackFile = u"circle"_s;

QString fileOf(QStringView name)
{
    // The hash is keyed by QString, so the view is copied for the lookup.
    return registry().value(name.toString(), fallbackFile);
}

QImage tinted(QStringView name, QSize pixels, const QColor &color)
{
    // Has to run before the renderer opens the resource path below; unregistered resources would
    // make it invalid and leave the image blank.
    initSymbolResources();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, which would show around the symbol and take the tint
    // as well.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    // A file that cannot be read gives a fully transparent image, not a null one, so callers can
    // go on drawing it. paint() caches this blank result like any other.
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fits the icon into the image without distorting it and centres it: a 16 by 16 icon in 20 by
    // 30 pixels is drawn at 20 by 20, starting at (0, 5).
    const QSizeF drawn = QSizeF(renderer.defaultSize()).scaled(QSizeF(pixels), Qt::KeepAspectRatio);
    renderer.render(
        &painter, QRectF(QPointF((pixels.width() - drawn.width()) / 2, (pixels.height() - drawn.height()) / 2), drawn));
    // SourceIn keeps the coverage already drawn and replaces its colour, so the SVG's own colours
    // do not matter, just its alpha. A translucent colour scales that alpha down. The fill must
    // follow the rendering, since it shows only where something has been drawn.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace

bool contains(QStringView name)
{
    // Tells a real entry from the fallback, which resourcePath() and the drawing functions do not
    // report.
    return registry().contains(name.toString());
}

QStringList names()
{
    // A QHash returns its keys in no fixed order, so they are sorted to give the same list every
    // time.
    QStringList result = registry().keys();
    result.sort();
    return result;
}

QString resourcePath(QStringView name)
{
    // "flask" gives ":/symbols/eyedropper.svg", and a name without an entry gives
    // ":/symbols/circle.svg".
    return u":/symbols/%1.svg"_s.arg(fileOf(name));
}

void paint(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color)
{
    // Nothing would be visible, and the minimum of one pixel below would otherwise render an image
    // for it.
    if (rect.isEmpty())
        return;
    // Renders at the resolution of the target device, so symbols stay sharp on scaled screens. A
    // painter without a device counts as ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A 14 by 14 rectangle at ratio 1.5 becomes 21 by 21 pixels. A side under half a pixel would
    // round to 0, which gives a null image, hence the lower bound of 1.
    const QSize pixels = (rect.size() * ratio).toSize().expandedTo(QSize(1, 1));
    // Parsing the SVG costs far more than drawing it: keep the tinted result
    // in Qt's pixmap cache.
    const QString key = u"tavorn-symbol:%1:%2x%3:%4"_s.arg(fileOf(name))
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(color.rgba(), 8, 16);
    // The key holds all that tinted() depends on: the file, the pixel size and the colour with its
    // alpha. Anything new that affects the image must join it, or stale images would be drawn.
    // Using the file rather than the name lets all unknown names share the ring's entry.
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
        cached = QPixmap::fromImage(tinted(name, pixels, color));
        // The cache may refuse or later evict an entry. Drawing goes on with the local pixmap, so
        // that costs time but never the symbol.
        QPixmapCache::insert(key, cached);
    }
    // The ratio is not part of the key, so it is set on the local pixmap after each lookup.
    cached.setDevicePixelRatio(ratio);
    // The source rectangle counts the pixmap's own pixels, so the whole image is fitted into
    // `rect` even where its size was rounded.
    painter.drawPixmap(rect, cached, QRectF(cached.rect()));
}

QPixmap pixmap(QStringView name, int size, const QColor &color, qreal devicePixelRatio)
{
    // Size 14 at ratio 1.5 gives 21 pixels. With the ratio set below, the result still measures 14
    // in layouts.
    const int pixels = std::max(1, qRound(size * devicePixelRatio));
    QPixmap result = QPixmap::fromImage(tinted(name, QSize(pixels, pixels), color));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(QStringView name, int size, const QColor &color)
{
    QIcon result;
    // Size 16 gives images of 16 and 32 pixels, from which QIcon picks by the screen's ratio. The
    // colour is baked in, so a change of theme needs a new icon.
    for (qreal ratio : {1.0, 2.0})
        result.addPixmap(pixmap(name, size, color, ratio));
    return result;
}

} // namespace tavorn::Symbols
