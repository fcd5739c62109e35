/*
 * Converts column values between JSON or filter text and the forms kept in SQLite, choosing each
 * conversion by column type. Writes go through fromJson, which passes strings for booleans,
 * integers and floats on to fromFilterText, so both inputs accept the same spellings; toJson
 * undoes the stored form when rows are read. Booleans are kept as INTEGER, JSON and uuid lists as
 * compact JSON text, uuids and timestamps as text in one normal form. Input that does not fit
 * leaves through a throwing helper with its own Postgres error code, so callers never see a
 * half-converted value.
 */
#include "RowCodec.h"

#include "ApiFailure.h"
#include "ServerTime.h"

#include "platform/Uuid.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

QString typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Uuid:
        return u"uuid"_s;
    case ColumnType::Text:
        return u"text"_s;
    case ColumnType::Boolean:
        return u"boolean"_s;
    case ColumnType::Integer:
        return u"integer"_s;
    case ColumnType::Float:
        return u"double precision"_s;
    case ColumnType::Json:
        return u"jsonb"_s;
    case ColumnType::UuidArray:
        return u"uuid[]"_s;
    case ColumnType::Timestamp:
        return u"timestamp with time zone"_s;
    }
    return {};
}

// Never returns, which is why callers may read an optional or leave a case without a break right
// after calling it. Both texts go into one arg() call, which fills the markers in a single pass,
// so a "%1" inside the user's text stays as it is.
[[noreturn]] void invalid(const Column &column, const QString &shown)
{
    throw ApiFailure(postgrestError(
        400, u"22P02"_s, u"invalid input syntax for type %1: \"%2\""_s.arg(typeName(column.type), shown.left(80))));
}

// Gives the text of a value for error messages, and also the stored text when a number or boolean
// is sent for a text column: 5 becomes "5" and true becomes "true".
QString shownJson(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

// The rule is placed after the column's name in the second text, so callers phrase it to follow a
// name, as in "must be a finite number".
[[noreturn]] void checkFailed(const Column &column, const QString &shown, const QString &rule)
{
    throw ApiFailure(postgrestError(
        400, u"23514"_s,
        u"value \"%1\" of column \"%2\" violates check constraint \"%2_check\""_s.arg(shown.left(80), column.name),
        u"%1 %2"_s.arg(column.name, rule)));
}

[[noreturn]] void outOfRange(const Column &column, const QString &shown)
{
    throw ApiFailure(postgrestError(400, u"22003"_s,
                                    u"value \"%1\" is out of range for type integer"_s.arg(shown.left(80)),
                                    u"%1 must be a 32-bit integer"_s.arg(column.name)));
}

// Postgres's integer: 32 bits. Checked before any conversion, so no value
// is cast out of range.
qint64 integerIn(const Column &column, const QString &shown, double number)
{
    // Written as a negated range test because NaN fails both comparisons and so is refused too.
    // 2147483647 passes; 2147483648 is refused before the cast.
    if (!(number >= double(std::numeric_limits<qint32>::min()) && number <= double(std::numeric_limits<qint32>::max())))
        outOfRange(column, shown);
    return qint64(number);
}

// An empty allowed list means any text will do; otherwise the match is exact, case included.
QString checkedText(const Column &column, const QString &text)
{
    if (!column.allowed.isEmpty() && !column.allowed.contains(text))
        checkFailed(column, text, u"must be one of: "_s + column.allowed.join(u", "_s));
    return text;
}

// Applies only to columns marked listOfObjects. An empty array passes, and keys beyond the
// required ones are not refused. An element that is no object reads as an empty one, so its first
// required key is found missing and the whole value is refused.
void checkShape(const Column &column, const QJsonValue &value)
{
    if (!column.listOfObjects)
        return;
    const QString rule = u"must be an array of objects with the texts "_s + column.objectKeys.join(u", "_s);
    if (!value.isArray())
        checkFailed(column, shownJson(value), rule);
    for (const QJsonValue &element : value.toArray()) {
        for (const QString &key : column.objectKeys) {
            if (!element.toObject().value(key).isString())
                checkFailed(column, shownJson(value), rule);
        }
    }
}

// Parsing and writing the id back gives one spelling per id. Stored values and filter values both
// pass through here, so they can be compared as plain text.
QString uuidText(const Column &column, const QString &text)
{
    const auto id = Uuid::parse(text);
    if (!id)
        invalid(column, text);
    return Uuid::lower(*id);
}

} // namespace

QVariant RowCodec::fromJson(const Column &column, const QJsonValue &value)
{
    // Null skips every type check and is stored as null; whether the column permits it is left to
    // the table's NOT NULL constraint.
    if (value.isNull() || value.isUndefined())
        return {};
    switch (column.type) {
    case ColumnType::Uuid:
        if (!value.isString())
            invalid(column, shownJson(value));
        return uuidText(column, value.toString());
    case ColumnType::Text:
        if (value.isString())
            return checkedText(column, value.toString());
        // A number or boolean is taken as its printed text, and still has to be in the allowed
        // list if there is one.
        if (value.isDouble() || value.isBool())
            return checkedText(column, shownJson(value));
        invalid(column, shownJson(value));
    case ColumnType::Boolean:
        if (value.isBool())
            return value.toBool();
        if (value.isString())
            return fromFilterText(column, value.toString());
        invalid(column, shownJson(value));
    case ColumnType::Integer: {
        if (value.isString())
            return fromFilterText(column, value.toString());
        // Anything but a number becomes NaN, which is unequal to itself and fails the whole-number
        // test. 3.0 passes as 3, while 2.5 is refused.
        const double number = value.toDouble(std::nan(""));
        if (!value.isDouble() || std::floor(number) != number)
            invalid(column, shownJson(value));
        return integerIn(column, shownJson(value), number);
    }
    case ColumnType::Float: {
        // A value that is neither text nor number turns into 0 here, so the type check that
        // follows must stay ahead of the return.
        const double number = value.isString() ? fromFilterText(column, value.toString()).toDouble() : value.toDouble();
        if (!value.isString() && !value.isDouble())
            invalid(column, shownJson(value));
        if (!std::isfinite(number))
            checkFailed(column, shownJson(value), u"must be a finite number"_s);
        return number;
    }
    case ColumnType::Json: // a one-element array, so scalars keep their type
        checkShape(column, value);
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    case ColumnType::UuidArray: {
        if (!value.isArray())
            invalid(column, shownJson(value));
        // The list is rebuilt instead of stored as sent, so that each id gets its normal spelling.
        // One bad element refuses the whole list.
        QJsonArray ids;
        for (const QJsonValue &element : value.toArray()) {
            if (!element.isString())
                invalid(column, shownJson(value));
            ids.append(uuidText(column, element.toString()));
        }
        return QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
    }
    case ColumnType::Timestamp: {
        if (!value.isString())
            invalid(column, shownJson(value));
        const auto micros = ServerTime::parse(value.toString());
        if (!micros)
            invalid(column, value.toString());
        return ServerTime::format(*micros);
    }
    }
    return {};
}

// Bad text throws as in fromJson, but the allowed list is not consulted for text columns, so
// filtering on an unlisted word is no error.
QVariant RowCodec::fromFilterText(const Column &column, const QString &text)
{
    switch (column.type) {
    case ColumnType::Uuid:
        return uuidText(column, text);
    case ColumnType::Boolean: {
        const QString lower = text.toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("t"))
            return true;
        if (lower == QLatin1String("false") || lower == QLatin1String("f"))
            return false;
        invalid(column, text);
    }
    case ColumnType::Integer: {
        bool ok = false;
        // Parsed as 64 bits first, so that 3000000000 is answered as out of range and not as bad
        // syntax. Text too large even for 64 bits fails the parse and counts as bad syntax.
        const qint64 number = text.toLongLong(&ok);
        if (!ok)
            invalid(column, text);
        if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            outOfRange(column, text);
        return number;
    }
    case ColumnType::Float: {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            invalid(column, text);
        return number;
    }
    case ColumnType::Timestamp: {
        const auto micros = ServerTime::parse(text);
        if (!micros)
            invalid(column, text);
        return ServerTime::format(*micros);
    }
    case ColumnType::Text:
    case ColumnType::Json:
    case ColumnType::UuidArray:
        return text;
    }
    return text;
}

QJsonValue RowCodec::toJson(const Column &column, const QVariant &stored)
{
    // Has to come before the switch: the conversions below would turn a null into false, 0 or
    // empty text.
    if (stored.isNull())
        return QJsonValue::Null;
    switch (column.type) {
    case ColumnType::Boolean:
        return stored.toLongLong() != 0;
    case ColumnType::Integer:
        return stored.toLongLong();
    case ColumnType::Float:
        return stored.toDouble();
    case ColumnType::Json: {
        // stored as a one-element array so scalars survive the round trip
        const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
        // Takes the value out of its wrapping array: [5] gives 5 and [null] gives null. Stored
        // text that is no array, or an empty one, also reads as null.
        return document.isArray() && !document.array().isEmpty() ? document.array().first() : QJsonValue::Null;
    }
    case ColumnType::UuidArray:
        return QJsonDocument::fromJson(stored.toString().toUtf8()).array();
    case ColumnType::Uuid:
    case ColumnType::Text:
    case ColumnType::Timestamp:
        return stored.toString();
    }
    return QJsonValue::Null;
}

// The storage type has to suit what fromJson returns; types not named here are kept as text.
QString RowCodec::sqlType(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean:
    case ColumnType::Integer:
        return u"INTEGER"_s;
    case ColumnType::Float:
        return u"REAL"_s;
    default:
        return u"TEXT"_s;
    }
}

QString RowCodec::quoted(const QString &identifier)
{
    QString escaped = identifier;
    // A quote inside a name is doubled, as SQL requires, so a"b becomes "a""b" and cannot end the
    // identifier early.
    escaped.replace(QLatin1Char('"'), u"\"\""_s);
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace tavorn::devbackend
