#include "workshop/BuildBrief.h"

#include "platform/Text.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr qsizetype maxWords = 6;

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

} // namespace tavorn
