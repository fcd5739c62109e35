#include "ui/style/Symbols.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

// Resources compiled into a static library need a reference to be linked in.
static void initSymbolResources()
{
    Q_INIT_RESOURCE(symbols);
}

namespace tavorn::Symbols {

namespace {

// Each symbol name the views use, and the icon of src/resources/symbols that
// draws it. Where the icon set has no exact match the nearest icon was
// chosen on purpose (flask → eyedropper, hand.raised → hand-index…).
const QHash<QString, QString> &registry()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("apple.logo"), QStringLiteral("apple")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("arrow-down-circle")},
        {QStringLiteral("arrow.down.circle.fill"), QStringLiteral("arrow-down-circle-fill")},
        {QStringLiteral("arrow.left.arrow.right"), QStringLiteral("arrow-left-right")},
        {QStringLiteral("arrow.right.and.line.vertical.and.arrow.left"), QStringLiteral("arrows-angle-contract")},
        {QStringLiteral("arrow.right.circle"), QStringLiteral("arrow-right-circle")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("arrow-repeat")},
        {QStringLiteral("arrow.triangle.branch"), QStringLiteral("diagram-2")},
        {QStringLiteral("arrow.triangle.merge"), QStringLiteral("sign-merge-right")},
        {QStringLiteral("arrow.triangle.pull"), QStringLiteral("arrow-down-up")},
        {QStringLiteral("arrow.up.circle"), QStringLiteral("arrow-up-circle")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("box-arrow-up-right")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("arrow-up-right-square")},
        {QStringLiteral("book"), QStringLiteral("book")},
        {QStringLiteral("bubble.left"), QStringLiteral("chat-left")},
        {QStringLiteral("calendar"), QStringLiteral("calendar")},
        {QStringLiteral("chart.bar.xaxis"), QStringLiteral("bar-chart")},
        {QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("graph-up")},
        {QStringLiteral("checklist"), QStringLiteral("list-check")},
        {QStringLiteral("checkmark"), QStringLiteral("check-lg")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("check-circle")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check-circle-fill")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("patch-check")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("patch-check-fill")},
        {QStringLiteral("checkmark.square"), QStringLiteral("check-square")},
        {QStringLiteral("checkmark.square.fill"), QStringLiteral("check-square-fill")},
        {QStringLiteral("chevron.down"), QStringLiteral("chevron-down")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron-left")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron-right")},
        {QStringLiteral("circle"), QStringLiteral("circle")},
        {QStringLiteral("circle.dotted"), QStringLiteral("dash-circle-dotted")},
        {QStringLiteral("circle.lefthalf.filled"), QStringLiteral("circle-half")},
        {QStringLiteral("creditcard"), QStringLiteral("credit-card")},
        {QStringLiteral("curlybraces"), QStringLiteral("braces")},
        {QStringLiteral("cylinder.split.1x2"), QStringLiteral("database")},
        {QStringLiteral("diamond.fill"), QStringLiteral("diamond-fill")},
        {QStringLiteral("doc.badge.arrow.up"), QStringLiteral("file-earmark-arrow-up")},
        {QStringLiteral("doc.badge.plus"), QStringLiteral("file-earmark-plus")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("files")},
        {QStringLiteral("doc.text"), QStringLiteral("file-earmark-text")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("file-earmark-richtext")},
        {QStringLiteral("ellipsis"), QStringLiteral("three-dots")},
        {QStringLiteral("exclamationmark.bubble"), QStringLiteral("chat-square-quote")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("exclamation-circle")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("exclamation-triangle")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("exclamation-triangle-fill")},
        {QStringLiteral("eye"), QStringLiteral("eye")},
        {QStringLiteral("flask"), QStringLiteral("eyedropper")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("hammer"), QStringLiteral("hammer")},
        {QStringLiteral("hand.raised"), QStringLiteral("hand-index")},
        {QStringLiteral("icloud.slash"), QStringLiteral("cloud-slash")},
        {QStringLiteral("iphone"), QStringLiteral("phone")},
        {QStringLiteral("ladybug"), QStringLiteral("bug")},
        {QStringLiteral("largecircle.fill.circle"), QStringLiteral("record-circle")},
        {QStringLiteral("lightbulb"), QStringLiteral("lightbulb")},
        {QStringLiteral("link"), QStringLiteral("link-45deg")},
        {QStringLiteral("list.bullet"), QStringLiteral("list-ul")},
        {QStringLiteral("list.bullet.clipboard"), QStringLiteral("clipboard")},
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("card-list")},
        {QStringLiteral("list.number"), QStringLiteral("list-ol")},
        {QStringLiteral("lock"), QStringLiteral("lock")},
        {QStringLiteral("lock.fill"), QStringLiteral("lock-fill")},
        {QStringLiteral("lock.shield"), QStringLiteral("shield-lock")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("mappin.and.ellipse"), QStringLiteral("geo-alt")},
        {QStringLiteral("minus"), QStringLiteral("dash-lg")},
        {QStringLiteral("note.text"), QStringLiteral("sticky")},
        {QStringLiteral("paintbrush"), QStringLiteral("palette")},
        {QStringLiteral("paintbrush.pointed"), QStringLiteral("brush")},
        {QStringLiteral("paperplane"), QStringLiteral("send")},
        {QStringLiteral("pencil"), QStringLiteral("pencil")},
        {QStringLiteral("pencil.and.list.clipboard"), QStringLiteral("clipboard2-check")},
        {QStringLiteral("pencil.and.scribble"), QStringLiteral("vector-pen")},
        {QStringLiteral("person.2"), QStringLiteral("people")},
        {QStringLiteral("person.2.wave.2"), QStringLiteral("people-fill")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("person-circle")},
        {QStringLiteral("person.crop.circle.badge.exclamationmark"), QStringLiteral("person-exclamation")},
        {QStringLiteral("photo"), QStringLiteral("image")},
        {QStringLiteral("play.fill"), QStringLiteral("play-fill")},
        {QStringLiteral("plus"), QStringLiteral("plus-lg")},
        {QStringLiteral("plus.circle"), QStringLiteral("plus-circle")},
        {QStringLiteral("plus.circle.fill"), QStringLiteral("plus-circle-fill")},
        {QStringLiteral("questionmark.bubble"), QStringLiteral("chat-left-dots")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("question-circle")},
        {QStringLiteral("rectangle.on.rectangle"), QStringLiteral("window-stack")},
        {QStringLiteral("rectangle.split.3x1"), QStringLiteral("layout-three-columns")},
        {QStringLiteral("shippingbox"), QStringLiteral("box-seam")},
        {QStringLiteral("sidebar.left"), QStringLiteral("layout-sidebar")},
        {QStringLiteral("sidebar.right"), QStringLiteral("layout-sidebar-reverse")},
        {QStringLiteral("signpost.right.and.left"), QStringLiteral("signpost-split")},
        {QStringLiteral("snowflake"), QStringLiteral("snow")},
        {QStringLiteral("sparkles"), QStringLiteral("stars")},
        {QStringLiteral("square"), QStringLiteral("square")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("pencil-square")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("grid")},
        {QStringLiteral("square.split.2x1"), QStringLiteral("layout-split")},
        {QStringLiteral("square.stack"), QStringLiteral("stack")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("layers")},
        {QStringLiteral("square.text.square"), QStringLiteral("card-text")},
        {QStringLiteral("tablecells"), QStringLiteral("table")},
        {QStringLiteral("text.alignleft"), QStringLiteral("text-left")},
        {QStringLiteral("text.bubble"), QStringLiteral("chat-left-text")},
        {QStringLiteral("text.quote"), QStringLiteral("quote")},
        {QStringLiteral("textformat.size"), QStringLiteral("type-h2")},
        {QStringLiteral("textformat.size.larger"), QStringLiteral("type-h1")},
        {QStringLiteral("textformat.size.smaller"), QStringLiteral("type-h3")},
        {QStringLiteral("trash"), QStringLiteral("trash3")},
        {QStringLiteral("tray"), QStringLiteral("inbox")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("box-arrow-in-down")},
        {QStringLiteral("tray.full"), QStringLiteral("inboxes")},
        {QStringLiteral("triangle.fill"), QStringLiteral("triangle-fill")},
        {QStringLiteral("waveform.path.ecg"), QStringLiteral("activity")},
        {QStringLiteral("wifi.slash"), QStringLiteral("wifi-off")},
        {QStringLiteral("wrench.and.screwdriver"), QStringLiteral("tools")},
        {QStringLiteral("xmark"), QStringLiteral("x-lg")},
        {QStringLiteral("xmark.circle"), QStringLiteral("x-circle")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("x-circle-fill")},
    };
    return table;
}

// What an unknown name draws: a plain ring, so a missing entry shows as a
// neutral mark instead of a gap.
const QString fallbackFile = QStringLiteral("circle");

QString fileOf(QStringView name)
{
    return registry().value(name.toString(), fallbackFile);
}

QImage tinted(QStringView name, QSize pixels, const QColor &color)
{
    initSymbolResources();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF drawn = QSizeF(renderer.defaultSize()).scaled(QSizeF(pixels), Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF((pixels.width() - drawn.width()) / 2, (pixels.height() - drawn.height()) / 2), drawn));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace

bool contains(QStringView name)
{
    return registry().contains(name.toString());
}

QStringList names()
{
    QStringList result = registry().keys();
    result.sort();
    return result;
}

QString resourcePath(QStringView name)
{
    return QStringLiteral(":/symbols/%1.svg").arg(fileOf(name));
}

void paint(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color)
{
    if (rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (rect.size() * ratio).toSize().expandedTo(QSize(1, 1));
    // Parsing the SVG costs far more than drawing it: keep the tinted result
    // in Qt's pixmap cache.
    const QString key = QStringLiteral("tavorn-symbol:%1:%2x%3:%4")
                            .arg(fileOf(name))
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(color.rgba(), 8, 16);
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
        cached = QPixmap::fromImage(tinted(name, pixels, color));
        QPixmapCache::insert(key, cached);
    }
    cached.setDevicePixelRatio(ratio);
    painter.drawPixmap(rect, cached, QRectF(cached.rect()));
}

QPixmap pixmap(QStringView name, int size, const QColor &color, qreal devicePixelRatio)
{
    const int pixels = std::max(1, qRound(size * devicePixelRatio));
    QPixmap result = QPixmap::fromImage(tinted(name, QSize(pixels, pixels), color));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(QStringView name, int size, const QColor &color)
{
    QIcon result;
    for (qreal ratio : {1.0, 2.0})
        result.addPixmap(pixmap(name, size, color, ratio));
    return result;
}

} // namespace tavorn::Symbols
