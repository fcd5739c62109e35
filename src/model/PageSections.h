#pragma once

#include <QString>
#include <QStringList>

namespace tavorn::PageSections {

// Whether the line opens a level-2 section: it begins exactly with "## ".
bool isHeading(QStringView line);
// The heading's name: the text after "## " without spaces and tabs at its ends.
QString headingName(QStringView line);
// Whether a heading line names `heading`: case-insensitive, diacritics kept.
bool names(QStringView line, const QString &heading);

// The text of the level-2 section `heading` (without "## "), trimmed; the
// lines of every section of that name are joined, deeper headings belong to
// the section, and lines before the first heading to none. Empty when absent.
QString section(const QString &content, const QString &heading);

// The section's "- " items, trimmed, empty ones dropped, in page order.
QStringList bullets(const QString &content, const QString &heading);

// Spaces, tabs and the other Unicode space separators removed from both
// ends; line breaks stay.
QString trimInline(QStringView text);

} // namespace tavorn::PageSections
