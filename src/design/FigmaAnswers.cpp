/*
 * Turns the bodies of Figma's answers into records, throwing when a needed member is missing or of
 * the wrong type. The file answer, which can be huge, is walked with simdjson through the small
 * helpers below, and the other answers go through the Json functions. The simdjson elements are
 * views into the parser's memory, so text is copied into QString before file() returns. Nothing
 * here keeps state between calls, which lets FigmaClient decode a file on a worker thread.
 */
#include "design/FigmaAnswers.h"

#include "platform/Json.h"

#include <QJsonObject>
#include <QSet>

#include <simdjson.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

const QSet<QString> &frameTypes()
{
    static const QSet<QString> types{u"FRAME"_s, u"COMPONENT"_s, u"COMPONENT_SET"_s};
    return types;
}

QString textOf(std::string_view text)
{
    // A deep copy: the view points into the parser's buffers, which go away with the parser in
    // file().
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The member `key`; none when it is missing or null.
std::optional<element> member(const object &node, const char *key)
{
    element value;
    // Null counts as missing, so optional members need a single test and requiredMember() refuses
    // both cases alike.
    if (node.at_key(key).get(value) != simdjson::SUCCESS || value.is_null())
        return std::nullopt;
    return value;
}

element requiredMember(const object &node, const char *key)
{
    const std::optional<element> value = member(node, key);
    if (!value)
        throw Json::DecodeError(u"falta la clave «%1»"_s.arg(QLatin1StringView(key)));
    return *value;
}

QString requiredText(const object &node, const char *key)
{
    std::string_view text;
    if (requiredMember(node, key).get_string().get(text) != simdjson::SUCCESS)
        Json::wrongType(QString::fromLatin1(key), "texto");
    return textOf(text);
}

double requiredNumber(const object &node, const char *key)
{
    double number = 0;
    // get_double() also takes whole numbers, so a width written as 100 reads as 100.0.
    if (requiredMember(node, key).get_double().get(number) != simdjson::SUCCESS)
        Json::wrongType(QString::fromLatin1(key), "número");
    return number;
}

// `key` serves only to name the member in the error; the value has already been looked up.
object asObject(const element &value, const char *key)
{
    object node;
    if (value.get_object().get(node) != simdjson::SUCCESS)
        Json::wrongType(QString::fromLatin1(key), "objeto");
    return node;
}

// A node's children; none when the answer's depth ended above them.
QList<object> childrenOf(const object &node)
{
    QList<object> children;
    const std::optional<element> value = member(node, "children");
    if (!value)
        return children;
    array list;
    // A missing list means no children, but a member of another type is an error, as is a child
    // that is not an object.
    if (value->get_array().get(list) != simdjson::SUCCESS)
        Json::wrongType(u"children"_s, "lista");
    children.reserve(qsizetype(list.size()));
    for (const element child : list)
        children.append(asObject(child, "children"));
    return children;
}

FigmaFrame frameOf(const object &node)
{
    FigmaFrame frame{requiredText(node, "id"), requiredText(node, "name"), 0, 0};
    // Without a box, or with a null one, the size stays 0 × 0. A box that is there must have both
    // numbers.
    if (const std::optional<element> value = member(node, "absoluteBoundingBox")) {
        const object box = asObject(*value, "absoluteBoundingBox");
        frame.width = requiredNumber(box, "width");
        frame.height = requiredNumber(box, "height");
    }
    return frame;
}

void collectFrames(const object &node, QList<FigmaFrame> &into)
{
    // Every node must read as a node, whatever its type.
    [[maybe_unused]] const QString id = requiredText(node, "id");
    [[maybe_unused]] const QString name = requiredText(node, "name");
    const QString type = requiredText(node, "type");
    if (type == u"SECTION"_s) {
        // Sections are the only nodes entered. For a section holding frame B, which holds frame C,
        // B is collected and C is not; a text node is checked above and then dropped.
        for (const object &child : childrenOf(node))
            collectFrames(child, into);
    } else if (frameTypes().contains(type)) {
        into.append(frameOf(node));
    }
}

} // namespace

QString FigmaAnswers::me(const QByteArray &body)
{
    return Json::required<QString>(Json::parseObject(body), u"handle"_s);
}

FigmaFile FigmaAnswers::file(const QString &key, const QByteArray &body)
{
    // The answer of a large design runs to tens of megabytes: read with
    // simdjson, several times faster than QJsonDocument.
    simdjson::dom::parser parser;
    // `parser` owns the memory behind root and every object taken from it, so it must live until
    // the last frame is read.
    element root;
    if (const auto error = parser.parse(body.constData(), size_t(body.size())).get(root); error != simdjson::SUCCESS)
        throw Json::DecodeError(u"JSON mal formado (%1)"_s.arg(QString::fromUtf8(simdjson::error_message(error))));
    object answer;
    if (root.get_object().get(answer) != simdjson::SUCCESS)
        throw Json::DecodeError(u"se esperaba un objeto JSON"_s);
    FigmaFile file;
    file.key = key;
    file.name = requiredText(answer, "name");
    // FigmaDate::read() takes a JSON object and a key, so the text is wrapped in an object with
    // that one member.
    file.lastModified
        = FigmaDate::read(QJsonObject{{u"lastModified"_s, requiredText(answer, "lastModified")}}, u"lastModified"_s);
    file.version = requiredText(answer, "version");
    const object document = asObject(requiredMember(answer, "document"), "document");
    for (const object &page : childrenOf(document)) {
        const QString type = requiredText(page, "type");
        // Read before the type test, so a child of the document without id or name fails the
        // answer even when it is no canvas.
        FigmaPage read{requiredText(page, "id"), requiredText(page, "name"), {}};
        if (type != u"CANVAS"_s)
            continue;
        for (const object &node : childrenOf(page))
            collectFrames(node, read.frames);
        if (!read.frames.isEmpty())
            file.pages.append(std::move(read));
    }
    return file;
}

QHash<QString, QUrl> FigmaAnswers::images(const QByteArray &body)
{
    const QJsonObject map = Json::required<QJsonObject>(Json::parseObject(body), u"images"_s);
    QHash<QString, QUrl> addresses;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const std::optional<QString> text = Json::optional<QString>(map, it.key());
        if (!text)
            continue;
        const QUrl url(*text, QUrl::StrictMode);
        // A relative text such as "img/a.png" can be a valid QUrl, so scheme and host are tested
        // as well.
        if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty())
            addresses.insert(it.key(), url);
    }
    return addresses;
}

QList<FigmaComment> FigmaAnswers::comments(const QByteArray &body)
{
    QList<FigmaComment> comments;
    for (const QJsonObject &comment : Json::required<QList<QJsonObject>>(Json::parseObject(body), u"comments"_s))
        comments.append(FigmaComment::fromJson(comment));
    return comments;
}

std::optional<FigmaVersion> FigmaAnswers::firstVersion(const QByteArray &body)
{
    const QList<QJsonObject> versions = Json::required<QList<QJsonObject>>(Json::parseObject(body), u"versions"_s);
    // An empty list is an ordinary answer and gives no version, while a missing one has already
    // thrown above.
    if (versions.isEmpty())
        return std::nullopt;
    return FigmaVersion::fromJson(versions.first());
}

} // namespace tavorn
