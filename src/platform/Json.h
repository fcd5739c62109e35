#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Strict decoding of JSON into records. A record decoder reads every key with
// required() or optional(); a missing required key, a value of another type,
// or a malformed UUID throws Json::DecodeError naming the key, and no record
// is produced. optional() gives nothing for a missing key or null, but still
// throws for a value of the wrong type.
namespace tavorn::Json {

using namespace Qt::StringLiterals;

class DecodeError : public Error
{
public:
    explicit DecodeError(const QString &detail);
};

template <typename T> struct Reader; // specialised below for each supported type

template <typename T> [[nodiscard]] T decodeValue(const QJsonValue &value, const QString &key)
{
    return Reader<T>::read(value, key);
}

template <typename T> [[nodiscard]] T required(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw DecodeError(u"falta la clave «%1»"_s.arg(key));
    return Reader<T>::read(*it, key);
}

template <typename T> [[nodiscard]] std::optional<T> optional(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull())
        return std::nullopt;
    return Reader<T>::read(*it, key);
}

// The value, or `fallback` when the key is missing or null.
template <typename T> [[nodiscard]] T valueOr(const QJsonObject &object, const QString &key, T fallback)
{
    auto value = optional<T>(object, key);
    return value ? std::move(*value) : std::move(fallback);
}

[[noreturn]] void wrongType(const QString &key, const char *expected);

template <> struct Reader<QString>
{
    static QString read(const QJsonValue &v, const QString &key)
    {
        if (!v.isString())
            wrongType(key, "texto");
        return v.toString();
    }
};

template <> struct Reader<bool>
{
    static bool read(const QJsonValue &v, const QString &key)
    {
        if (!v.isBool())
            wrongType(key, "booleano");
        return v.toBool();
    }
};

template <> struct Reader<double>
{
    static double read(const QJsonValue &v, const QString &key)
    {
        if (!v.isDouble())
            wrongType(key, "número");
        return v.toDouble();
    }
};

// Whole numbers only: 7 and 7.0 read, 7.5 does not.
template <> struct Reader<qint64>
{
    static qint64 read(const QJsonValue &v, const QString &key);
};

template <> struct Reader<int>
{
    static int read(const QJsonValue &v, const QString &key);
};

template <> struct Reader<QUuid>
{
    static QUuid read(const QJsonValue &v, const QString &key);
};

template <> struct Reader<QJsonObject>
{
    static QJsonObject read(const QJsonValue &v, const QString &key)
    {
        if (!v.isObject())
            wrongType(key, "objeto");
        return v.toObject();
    }
};

template <> struct Reader<QJsonArray>
{
    static QJsonArray read(const QJsonValue &v, const QString &key)
    {
        if (!v.isArray())
            wrongType(key, "lista");
        return v.toArray();
    }
};

template <typename T> struct Reader<QList<T>>
{
    static QList<T> read(const QJsonValue &v, const QString &key)
    {
        if (!v.isArray())
            wrongType(key, "lista");
        QList<T> result;
        const QJsonArray array = v.toArray();
        result.reserve(array.size());
        for (const QJsonValue &element : array)
            result.append(Reader<T>::read(element, key));
        return result;
    }
};

// Parses a whole document that must be an object (or an array).
[[nodiscard]] QJsonObject parseObject(const QByteArray &bytes);
[[nodiscard]] QJsonArray parseArray(const QByteArray &bytes);

// Writes `value` under `key` only when present: the records' own JSON leaves
// absent optionals out.
template <typename T> void insertIfPresent(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, QJsonValue(*value));
}

// Wire form: an absent optional becomes JSON null.
template <typename T> QJsonValue orNull(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace tavorn::Json
