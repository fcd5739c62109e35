/*
 * Text helpers for counting and cutting by grapheme, trimming, ordering, accent-blind search and
 * shell quoting. They return new values and leave the caller's text alone; the one thing kept
 * between calls is a collator per thread. Search compares folded copies of both texts, while
 * ordering goes through the collator.
 */
#include "platform/Text.h"

#include "platform/AppLocale.h"

#include <QCollator>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace tavorn::Text {

qsizetype graphemeCount(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    // The finder starts at 0, so each boundary it reaches closes one grapheme. Empty text has no
    // next boundary and gives 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leftGraphemes(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    qsizetype end = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer graphemes than asked for, so all of it is returned.
        if (next == -1)
            return text;
        // An offset in UTF-16 units, not graphemes: for "e", a combining accent and "x", one
        // grapheme ends at 2.
        end = next;
        ++taken;
    }
    return text.left(end);
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QString trimBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    // In text made only of blanks the first loop has already moved start up to end, so nothing is
    // left to cut here and the result is empty.
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

QString unixLineEnds(QString text)
{
    // Pairs go first; otherwise each "\r\n" would become two line breaks. "a\r\nb\rc" gives
    // "a\nb\nc".
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

QString trimWhitespace(QStringView text)
{
    return text.trimmed().toString();
}

namespace {

const QCollator &spanishCollator()
{
    // One per thread: QCollator is not safe to share and costly to build.
    thread_local const QCollator collator = [] {
        QCollator c{AppLocale::qt()};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

} // namespace

int localizedStandardCompare(const QString &a, const QString &b)
{
    return spanishCollator().compare(a, b);
}

QString fold(const QString &text)
{
    // Decomposition splits "é" into "e" and a combining accent, so that the loop can drop the
    // accent by its category.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        result.append(c);
    }
    return result.toCaseFolded();
}

bool containsFolded(const QString &haystack, const QString &needle)
{
    // An empty filter matches every text.
    if (needle.isEmpty())
        return true;
    return fold(haystack).contains(fold(needle));
}

QString capitalizedWords(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        const bool separator = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
        // Only these four characters start a new word, so "E-MAIL ADDRESS" becomes "E-mail
        // Address". Converting through QString lets one letter become several, as "ß" does in
        // upper case.
        result += separator ? QString(c) : (wordStart ? QString(c).toUpper() : QString(c).toLower());
        wordStart = separator;
    }
    return result;
}

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
    // written and the quoting opened again: it's becomes 'it'\''s'.
    quoted.replace(u"'"_s, u"'\\''"_s);
    return u"'"_s + quoted + u"'"_s;
}

} // namespace tavorn::Text
