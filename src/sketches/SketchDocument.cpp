#include "SketchDocument.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn::SketchDocument {

namespace {

// A badge is 22 px square, centred on the point's x with its bottom on the
// point's y.
constexpr int halfWidth = 11;
constexpr int height = 22;

struct Place
{
    qint64 left;
    qint64 top;
};

std::optional<Place> placeOf(double x, double y)
{
    const std::optional<qint64> left = offset(x, halfWidth);
    const std::optional<qint64> top = offset(y, height);
    if (!left || !top)
        return std::nullopt;
    return Place{*left, *top};
}

// Never drawn, whatever the sketch's own styles say: an inline rule marked
// important wins over every rule of the document's style sheets.
const QString anchor = u"<div data-tavorn-pins style=\"display:none!important\"></div>"_s;

QString opening(Place place)
{
    return u"<div data-tavorn-pin style=\"position:absolute;left:"_s + QString::number(place.left) + u"px;top:"_s
        + QString::number(place.top) + u"px;width:22px;height:22px;border-radius:11px 11px 11px 2px;background:"_s;
}

QString pinElement(const SketchComment &pin, bool highlighted)
{
    const std::optional<Place> place = placeOf(pin.x, pin.y);
    if (!place)
        return {};
    return opening(*place) + (pin.byTavorn ? u"#F0A445"_s : u"#ECE8E1"_s)
        + u";color:#1A1A1A;font:700 11px system-ui,sans-serif;display:flex;align-items:center;"
          u"justify-content:center;z-index:9999;"_s
        + (highlighted ? u"box-shadow:0 0 0 3px #fff8;"_s : u"box-shadow:0 1px 4px #0008;"_s) + u"\">"_s
        + QString::number(pin.number()) + u"</div>"_s;
}

QString pendingElement(QPointF point)
{
    const std::optional<Place> place = placeOf(point.x(), point.y());
    if (!place)
        return {};
    return opening(*place) + u"#ECE8E1;opacity:.7;z-index:9999\"></div>"_s;
}

} // namespace

std::optional<qint64> offset(double coordinate, int by)
{
    if (!std::isfinite(coordinate))
        return std::nullopt;
    const double whole = std::trunc(coordinate);
    // 2^63 is exact as a double; every double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    if (whole < -limit || whole >= limit)
        return std::nullopt;
    qint64 shifted = 0;
    if (__builtin_sub_overflow(static_cast<qint64>(whole), static_cast<qint64>(by), &shifted))
        return std::nullopt;
    return shifted;
}

QString pinLayer(const QList<SketchComment> &pins, std::optional<int> highlighted, std::optional<QPointF> pending)
{
    QString layer;
    for (const SketchComment &pin : pins)
        layer += pinElement(pin, highlighted == pin.id);
    if (pending)
        layer += pendingElement(*pending);
    return layer;
}

QString page(const SketchWebContent &content)
{
    if (!content.interactive)
        return u"<style>html{zoom:0.35}</style>"_s + content.html;
    return content.html + anchor;
}

QString pinLayer(const SketchWebContent &content)
{
    if (!content.interactive)
        return {};
    return pinLayer(content.pins, content.highlighted, content.pending);
}

QString of(const SketchWebContent &content)
{
    return page(content) + pinLayer(content);
}

QString pinScript(const QUrl &address, const QString &layer)
{
    // The anchor is looked for once per document and kept in this world's
    // own globals, which a new document replaces. The new badges are parsed
    // in the anchor's parent, as the document's parser did.
    static const QString script = uR"((function ([address, layer]) {
    if (location.href !== address)
        return false;
    let anchor = window.tavornPinAnchor;
    if (!anchor || !anchor.isConnected) {
        const anchors = document.querySelectorAll('div[data-tavorn-pins]');
        anchor = anchors[anchors.length - 1];
        window.tavornPinAnchor = anchor;
    }
    if (!anchor)
        return false;
    for (let next = anchor.nextSibling; next && next.nodeType === Node.ELEMENT_NODE
             && next.hasAttribute('data-tavorn-pin'); next = anchor.nextSibling)
        next.remove();
    const range = document.createRange();
    range.selectNode(anchor);
    anchor.after(range.createContextualFragment(layer));
    return true;
}))"_s;
    const QByteArray arguments
        = QJsonDocument(QJsonArray{address.toString(QUrl::FullyEncoded), layer}).toJson(QJsonDocument::Compact);
    return script + u'(' + QString::fromUtf8(arguments) + u')';
}

} // namespace tavorn::SketchDocument
