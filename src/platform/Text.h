#pragma once

#include <QString>
#include <QStringView>

namespace tavorn::Text {

// User-perceived characters: "🇪🇸" and "é" (e + combining accent) count one.
qsizetype graphemeCount(QStringView text);

// The first `count` user-perceived characters, never splitting one.
QString leftGraphemes(const QString &text, qsizetype count);

// Removes spaces and tabs only, from both ends.
QString trimBlanks(QStringView text);

// Removes every kind of white space and line break from both ends.
QString trimWhitespace(QStringView text);

// Every "\r\n" and lone "\r" made "\n".
QString unixLineEnds(QString text);

// Finder-like ordering for Spanish: case- and accent-insensitive, digits
// compared as numbers ("Área 2" before "Área 10"). Negative, zero, positive.
int localizedStandardCompare(const QString &a, const QString &b);

inline bool localizedStandardLess(const QString &a, const QString &b)
{
    return localizedStandardCompare(a, b) < 0;
}

// Case- and accent-insensitive containment, for filters ("cafe" finds "Café").
bool containsFolded(const QString &haystack, const QString &needle);

// Each word (between spaces, tabs and line breaks) with its first letter in
// upper case and the rest in lower case: "ACTIVE UNHEALTHY" → "Active
// Unhealthy".
QString capitalizedWords(QStringView text);

// The text in single quotes for a POSIX shell, each "'" written '\''.
QString shellQuoted(const QString &text);

// Lower case without diacritics: "Ñandú" becomes "nandu".
QString fold(const QString &text);

} // namespace tavorn::Text
