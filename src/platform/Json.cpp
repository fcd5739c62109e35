/*
 * Reads JSON strictly: a value of the wrong type or range throws a DecodeError instead of being
 * converted or defaulted. The readers name the offending key through wrongType(), and the parse
 * functions check the document's outermost type.
 */
#include "platform/Json.h"

#include "platform/Uuid.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace tavorn::Json {

DecodeError::DecodeError(const QString &detail) : Error(u"Datos no válidos: %1."_s.arg(detail))
{ }

void wrongType(const QString &key, const char *expected)
{
    // Both places are filled in one pass, so a key that itself contains %2 is left as it is.
    throw DecodeError(u"«%1» debería ser %2"_s.arg(key, QString::fromUtf8(expected)));
}

qint64 Reader<qint64>::read(const QJsonValue &v, const QString &key)
{
    if (!v.isDouble())
        wrongType(key, "número entero");
    const double d = v.toDouble();
    // Up to 2^53 a double holds every whole number exactly, and the cast below cannot overflow.
    // 3.0 passes as 3; 3.5 is refused.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        wrongType(key, "número entero");
    return qint64(d);
}

int Reader<int>::read(const QJsonValue &v, const QString &key)
{
    // Read wide first so the range is checked before narrowing: 2147483648 passes as qint64 and is
    // refused here.
    const qint64 wide = Reader<qint64>::read(v, key);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        wrongType(key, "número entero");
    return int(wide);
}

QUuid Reader<QUuid>::read(const QJsonValue &v, const QString &key)
{
    if (!v.isString())
        wrongType(key, "identificador");
    const auto id = Uuid::parse(v.toString());
    // wrongType() throws, so the dereference below is reached only with a parsed id.
    if (!id)
        wrongType(key, "identificador");
    return *id;
}

namespace {

QJsonDocument parseDocument(const QByteArray &bytes)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(u"JSON mal formado (%1)"_s.arg(error.errorString()));
    return document;
}

} // namespace

QJsonObject parseObject(const QByteArray &bytes)
{
    const QJsonDocument document = parseDocument(bytes);
    // A well-formed list such as [1] parses without error and is refused only here.
    if (!document.isObject())
        throw DecodeError(u"se esperaba un objeto JSON"_s);
    return document.object();
}

QJsonArray parseArray(const QByteArray &bytes)
{
    const QJsonDocument document = parseDocument(bytes);
    if (!document.isArray())
        throw DecodeError(u"se esperaba una lista JSON"_s);
    return document.array();
}

} // namespace tavorn::Json
