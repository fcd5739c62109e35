/*
 * Reads named level-2 sections out of a page's Markdown, line by line and without a full parser.
 * section() collects the lines under matching headings, and bullets() runs on its result.
 */
#include "model/PageSections.h"

using namespace Qt::StringLiterals;

namespace tavorn::PageSections {

namespace {

bool isInlineSpace(QChar c)
{
    // A tab is a control character, not a space separator, so it needs its own test. Line breaks
    // fail both tests.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimInline(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isInlineSpace(text[start]))
        ++start;
    while (end > start && isInlineSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

bool isHeading(QStringView line)
{
    return line.startsWith(u"## ");
}

QString headingName(QStringView line)
{
    return trimInline(line.mid(3));
}

bool names(QStringView line, const QString &heading)
{
    return isHeading(line) && headingName(line).compare(heading, Qt::CaseInsensitive) == 0;
}

QString section(const QString &content, const QString &heading)
{
    QStringList collected;
    bool inside = false;
    // For "## A\nx\n### b\n## B\ny\n## a\nz" and the heading "A" the result is "x\n### b\nz": each
    // "## " line switches collecting on or off and is itself left out.
    for (QStringView line : QStringView(content).split(u'\n')) {
        if (isHeading(line))
            inside = names(line, heading);
        else if (inside)
            collected.append(line.toString());
    }
    return collected.join(u'\n').trimmed();
}

QStringList bullets(const QString &content, const QString &heading)
{
    QStringList items;
    const QString text = section(content, heading);
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QString trimmed = trimInline(line);
        // The line is already trimmed, so a bare "- " has become "-" and is skipped here.
        if (!trimmed.startsWith(u"- "))
            continue;
        const QString item = trimInline(QStringView(trimmed).mid(2));
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

} // namespace tavorn::PageSections
