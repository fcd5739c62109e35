/*
 * Rewrites outside text in one pass, character by character, so that it fits on one line inside
 * the guillemets that quoted() adds.
 */
#include "pm/PromptQuote.h"

using namespace Qt::StringLiterals;

namespace tavorn::PromptQuote {

namespace {

bool breaksLine(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph || c == u'\u0085';
}

} // namespace

QString clean(const QString &text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    bool inBreak = false;
    for (const QChar c : text) {
        if (breaksLine(c)) {
            // Only the first character of a run writes a space: "a\r\n\tb" becomes "a b". Ordinary
            // spaces are not part of a run and are copied as they are.
            if (!inBreak)
                cleaned.append(u' ');
            inBreak = true;
            continue;
        }
        inBreak = false;
        if (c == u'«')
            cleaned.append(u'‹');
        else if (c == u'»')
            cleaned.append(u'›');
        else
            cleaned.append(c);
    }
    return cleaned;
}

QString quoted(const QString &text)
{
    return u"«"_s + clean(text) + u"»"_s;
}

} // namespace tavorn::PromptQuote
