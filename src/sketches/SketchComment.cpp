/*
 * Converts a pin to its Markdown line and back. line() writes the point, the author, the text and
 * an optional source; read() takes the same parts off from left to right and gives nothing when
 * the bracketed point is malformed. Both directions hold coordinates to the signed 64-bit range,
 * so a pin that was read can be written again, less its fractions.
 */
#include "sketches/SketchComment.h"

#include "platform/Text.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Shared by line() and read(), blanks included, so the two must change together. read() cuts at
// the first occurrence: a text that itself holds this sequence is split there.
const QString sourceSeparator = u" — Fuente: "_s;
// 2^63: the first whole number past qint64.
constexpr double int64Limit = 9223372036854775808.0;

// The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does.
bool fitsInt64(double value)
{
    return std::isfinite(value) && value >= -int64Limit && value < int64Limit;
}

QString coordinate(double value)
{
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

// A number in plain decimal notation: a sign, digits, a fraction, an
// exponent; "inf", "nan", hexadecimal and surrounding blanks are not.
std::optional<double> readNumber(QStringView text)
{
    // "12.", ".5" and "1e3" match, a lone "." does not. "1e19" matches here too, but is then
    // refused by the range check.
    static const QRegularExpression decimal(u"^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"_s);
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // An exponent too large overflows: not ok, or infinite.
    if (!ok || !fitsInt64(value))
        return std::nullopt;
    return value;
}

} // namespace

bool SketchComment::isWritable() const
{
    return fitsInt64(x) && fitsInt64(y);
}

// Call only when isWritable() holds, as withComments() does, since coordinate() makes no check of
// its own.
QString SketchComment::line() const
{
    QString written = u"- ["_s + coordinate(x) + u","_s + coordinate(y) + u"] "_s + (byTavorn ? u"Tavorn"_s : u"Tú"_s)
        + u": "_s + text;
    if (source)
        written += sourceSeparator + *source;
    return written;
}

std::optional<SketchComment> SketchComment::read(QStringView rawLine, int id)
{
    const QString line = Text::trimBlanks(rawLine);
    if (!line.startsWith(u"- ["))
        return std::nullopt;
    // The prefix takes places 0 to 2, so a bracket found is at 3 or later and the length below is
    // never negative. In "- [412,230] Tú: Hola" it is at 10, which leaves the 7 characters
    // "412,230".
    const qsizetype close = line.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    const QList<QStringView> pieces = QStringView(line).mid(3, close - 3).split(u',', Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<double> x = readNumber(Text::trimBlanks(pieces[0]));
    const std::optional<double> y = readNumber(Text::trimBlanks(pieces[1]));
    if (!x || !y)
        return std::nullopt;

    SketchComment comment;
    comment.id = id;
    comment.x = *x;
    comment.y = *y;
    const QString body = Text::trimWhitespace(QStringView(line).mid(close + 1));
    // Only this exact prefix marks the AI's pins; a body with another author, or with none, counts
    // as the person's.
    comment.byTavorn = body.startsWith(u"Tavorn:");
    // The first colon ends the author's name, so later colons stay in the text. Without a colon
    // the whole body is the text.
    const qsizetype colon = body.indexOf(u':');
    const QString remainder = colon < 0 ? body : Text::trimWhitespace(QStringView(body).mid(colon + 1));
    const qsizetype separator = remainder.indexOf(sourceSeparator);
    if (separator < 0) {
        comment.text = remainder;
    } else {
        comment.text = remainder.left(separator);
        comment.source = remainder.mid(separator + sourceSeparator.size());
    }
    return comment;
}

} // namespace tavorn
