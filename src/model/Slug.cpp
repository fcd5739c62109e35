/*
 * Turns a title into its address word. The text is folded and lowercased, then read one code point
 * at a time, and last cut to length and trimmed.
 */
#include "model/Slug.h"

#include "platform/Text.h"

#include <QList>
#include <QStringView>

namespace tavorn::Slug {

namespace {

constexpr qsizetype maxLength = 40;

bool isSlugCharacter(char32_t c)
{
    // Only ASCII passes, so the narrowing to char16_t in make() loses nothing.
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
}

void trimHyphens(QString &slug)
{
    qsizetype start = 0;
    while (start < slug.size() && slug[start] == u'-')
        ++start;
    qsizetype end = slug.size();
    // Stopping at start keeps a slug of hyphens alone from running past its beginning.
    while (end > start && slug[end - 1] == u'-')
        --end;
    slug = slug.mid(start, end - start);
}

} // namespace

QString make(const QString &title)
{
    // Accents and case go: "Ñandú" becomes "nandu".
    const QString folded = Text::fold(title).toLower();
    QString slug;
    slug.reserve(folded.size());
    bool lastWasHyphen = false;
    for (const uint c : QStringView(folded).toUcs4()) {
        if (isSlugCharacter(c)) {
            slug.append(QChar(char16_t(c)));
            lastWasHyphen = false;
        } else if (!slug.isEmpty() && !lastWasHyphen) {
            slug.append(u'-');
            lastWasHyphen = true;
        }
    }
    while (slug.endsWith(u'-'))
        slug.chop(1);
    slug.truncate(maxLength);
    // The cut can end the slug on a hyphen.
    trimHyphens(slug);
    return slug;
}

} // namespace tavorn::Slug
