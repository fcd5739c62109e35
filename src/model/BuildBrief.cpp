#include "model/BuildBrief.h"

#include "platform/Text.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr qsizetype maxWords = 6;
// A branch is a file under .git/refs and its worktree a folder named after
// it, and a file name holds at most 255 bytes: a slug stays well below,
// with room for "tavorn-" and a "-2".
constexpr qsizetype maxSlugBytes = 100;

// The longest start of `slug` of at most maxSlugBytes in UTF-8, whole
// characters only, without a "-" at its end.
QString boundedInBytes(const QString &slug)
{
    QString bounded;
    qsizetype bytes = 0;
    for (const char32_t c : QStringView(slug).toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        bytes += character.toUtf8().size();
        if (bytes > maxSlugBytes)
            break;
        bounded += character;
    }
    while (bounded.endsWith(u'-'))
        bounded.chop(1);
    return bounded;
}

} // namespace

QString BuildBrief::slugify(const QString &text)
{
    // "Árbol" becomes "arbol" and "Ñandú" "nandu": accents go, the letters stay.
    const QString folded = Text::fold(text).toLower();
    QStringList words;
    QString word;
    for (const char32_t c : QStringView(folded).toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            word.append(QString::fromUcs4(&c, 1));
            continue;
        }
        if (!word.isEmpty())
            words.append(std::exchange(word, QString()));
        if (words.size() == maxWords)
            break;
    }
    if (!word.isEmpty() && words.size() < maxWords)
        words.append(word);
    return words.join(u'-');
}

QString BuildBrief::branchSlug(const QString &text)
{
    return boundedInBytes(slugify(text));
}

} // namespace tavorn
