/*
 * Walks a JSON schema and a value side by side and stops at the first fault, which becomes a
 * Spanish sentence. The recursive check() carries the path of the value it is looking at, so a
 * fault deep inside a list or object can be named in full. Type comes first, then the allowed
 * values, then the limits that belong to the value's own type, and last its elements or
 * properties. No value means that no fault was found.
 */
#include "ArgumentCheck.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

// JSON has a single number type, so whole numbers are told apart by value: 3 and 3.0 are both
// "integer", 3.5 is "number". The names returned are those a schema uses, so they can be compared
// with it directly.
QString typeOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return u"boolean"_s;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        return std::isfinite(number) && std::floor(number) == number ? u"integer"_s : u"number"_s;
    }
    case QJsonValue::String:
        return u"string"_s;
    case QJsonValue::Array:
        return u"array"_s;
    case QJsonValue::Object:
        return u"object"_s;
    default:
        return u"undefined"_s;
    }
}

// The words for a type as they follow "debe ser". Names not listed fall through to "null".
QString typeWord(const QString &type)
{
    if (type == u"string")
        return u"un texto"_s;
    if (type == u"integer")
        return u"un número entero"_s;
    if (type == u"number")
        return u"un número"_s;
    if (type == u"boolean")
        return u"true o false"_s;
    if (type == u"array")
        return u"una lista"_s;
    if (type == u"object")
        return u"un objeto"_s;
    return u"null"_s;
}

// A whole number satisfies "number", but 2.5 does not satisfy "integer": the rule works in one
// direction.
bool typeMatches(const QString &wanted, const QString &actual)
{
    return wanted == actual || (wanted == u"number" && actual == u"integer");
}

// The empty path is the outermost value, which has no name of its own.
QString named(const QString &path)
{
    return path.isEmpty() ? u"Los argumentos"_s : u"«%1»"_s.arg(path);
}

// Returns the first fault in the value or below it. A keyword missing from the schema sets no
// limit, so an empty schema accepts everything.
std::optional<QString> check(const QJsonObject &schema, const QJsonValue &value, const QString &path)
{
    const QString actual = typeOf(value);
    const QJsonValue type = schema.value(u"type"_s);
    // The type may be one name or a list; both become a list, and one match is enough. With
    // ["string", "null"] and the value 4 the fault ends in "un texto o null".
    if (!type.isUndefined()) {
        QStringList wanted;
        if (type.isArray()) {
            for (const QJsonValue &one : type.toArray())
                wanted.append(one.toString());
        } else {
            wanted.append(type.toString());
        }
        if (std::none_of(wanted.begin(), wanted.end(), [&](const QString &w) { return typeMatches(w, actual); })) {
            QStringList words;
            for (const QString &w : wanted)
                words.append(typeWord(w));
            return u"%1 debe ser %2."_s.arg(named(path), words.join(u" o "_s));
        }
    }
    // An absent enum reads as an empty array and is passed over. The comparison is by JSON value,
    // so the string "1" does not match the number 1.
    if (const QJsonArray allowed = schema.value(u"enum"_s).toArray(); !allowed.isEmpty() && !allowed.contains(value)) {
        QStringList words;
        for (const QJsonValue &one : allowed)
            words.append(one.toString());
        return u"%1 debe ser uno de: %2."_s.arg(named(path), words.join(u", "_s));
    }
    if (actual == u"string") {
        // Length counts UTF-16 units, so an emoji outside the basic plane counts as two.
        const qsizetype length = value.toString().size();
        if (schema.contains(u"minLength"_s) && length < schema.value(u"minLength"_s).toInteger())
            return u"%1 no puede estar vacío."_s.arg(named(path));
        if (schema.contains(u"maxLength"_s) && length > schema.value(u"maxLength"_s).toInteger()) {
            return u"%1 es demasiado largo: como mucho %2 caracteres."_s.arg(
                named(path), QString::number(schema.value(u"maxLength"_s).toInteger()));
        }
    }
    if (actual == u"integer" || actual == u"number") {
        const double number = value.toDouble();
        const bool low = schema.contains(u"minimum"_s) && number < schema.value(u"minimum"_s).toDouble();
        const bool high = schema.contains(u"maximum"_s) && number > schema.value(u"maximum"_s).toDouble();
        if (low || high) {
            return u"%1 debe estar entre %2 y %3."_s.arg(named(path),
                                                         QString::number(schema.value(u"minimum"_s).toDouble()),
                                                         QString::number(schema.value(u"maximum"_s).toDouble()));
        }
    }
    if (actual == u"array") {
        const QJsonArray items = value.toArray();
        if (schema.contains(u"minItems"_s) && items.size() < schema.value(u"minItems"_s).toInteger()) {
            return u"%1 necesita al menos %2 elementos."_s.arg(
                named(path), QString::number(schema.value(u"minItems"_s).toInteger()));
        }
        if (schema.contains(u"maxItems"_s) && items.size() > schema.value(u"maxItems"_s).toInteger()) {
            return u"%1 admite como mucho %2 elementos."_s.arg(
                named(path), QString::number(schema.value(u"maxItems"_s).toInteger()));
        }
        // Without "items" this is an empty schema, and the elements may be anything.
        const QJsonObject itemSchema = schema.value(u"items"_s).toObject();
        for (qsizetype i = 0; i < items.size(); ++i) {
            // The index joins the path: the third element of "filas" is checked as "filas[2]", and
            // its property "tipo" as "filas[2].tipo".
            if (auto fault = check(itemSchema, items.at(i), u"%1[%2]"_s.arg(path).arg(i)))
                return fault;
        }
    }
    if (actual == u"object") {
        const QJsonObject object = value.toObject();
        const QJsonObject properties = schema.value(u"properties"_s).toObject();
        // The dot is added just below the top, so an outer argument is called "tipo" and not
        // ".tipo".
        const QString prefix = path.isEmpty() ? QString() : path + u'.';
        // Missing arguments are reported before unknown or faulty ones. Presence is enough here: a
        // null value counts as given and is left to its type check.
        for (const QJsonValue &required : schema.value(u"required"_s).toArray()) {
            if (!object.contains(required.toString()))
                return u"Falta el argumento «%1»."_s.arg(prefix + required.toString());
        }
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!properties.contains(it.key())) {
                // Unknown names are a fault only when the schema says false outright. Otherwise
                // they are skipped unchecked, since no schema describes them.
                if (schema.value(u"additionalProperties"_s) == QJsonValue(false)) {
                    return u"No conozco el argumento «%1». Los que admite son: %2."_s.arg(
                        prefix + it.key(), properties.keys().join(u", "_s));
                }
                continue;
            }
            if (auto fault = check(properties.value(it.key()).toObject(), it.value(), prefix + it.key()))
                return fault;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> checkArguments(const QJsonObject &schema, const QJsonValue &arguments)
{
    // Starts with the empty path, which named() turns into "Los argumentos".
    return check(schema, arguments, {});
}

} // namespace tavorn::devbackend
