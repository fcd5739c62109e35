/*
 * Keeps the page kinds in one fixed table, which the lookups and lists below read through kinds(),
 * so a kind added there reaches them all. Lookups scan in table order and give a null pointer when
 * nothing matches.
 */
#include "PageVocabulary.h"

using namespace Qt::StringLiterals;

namespace tavorn::devbackend::PageVocabulary {

const QList<PageKindWords> &kinds()
{
    // Built on the first call and never changed, so pointers from kind() and kindWithPrefix() stay
    // usable while the program runs.
    static const QList<PageKindWords> all{
        {u"spec"_s,
         u'S',
         u"Spec"_s,
         {u"research"_s, u"discovery"_s, u"concept"_s, u"design"_s, u"build"_s, u"launched"_s},
         u"concept"_s},
        {u"decision"_s,
         u'D',
         u"Decisión"_s,
         {u"proposed"_s, u"accepted"_s, u"rejected"_s, u"superseded"_s},
         u"proposed"_s},
        {u"changelog"_s, u'V', u"Versión"_s, {u"draft"_s, u"published"_s}, u"draft"_s},
        {u"doc"_s, u'G', u"Guía"_s, {u"draft"_s, u"ready"_s}, u"draft"_s},
    };
    return all;
}

const PageKindWords *kind(const QString &rawValue)
{
    for (const PageKindWords &words : kinds()) {
        if (words.kind == rawValue)
            return &words;
    }
    return nullptr;
}

const PageKindWords *kindWithPrefix(QChar prefix)
{
    for (const PageKindWords &words : kinds()) {
        // Only the argument is folded, so prefixes in the table must be upper case: 's' finds 'S'.
        if (words.prefix == prefix.toUpper())
            return &words;
    }
    return nullptr;
}

QStringList kindNames()
{
    QStringList names;
    for (const PageKindWords &words : kinds())
        names.append(words.kind);
    return names;
}

QStringList allStatuses()
{
    QStringList statuses;
    for (const PageKindWords &words : kinds()) {
        for (const QString &status : words.statuses) {
            // "draft" belongs to both changelog and doc; it keeps the place of its first
            // appearance.
            if (!statuses.contains(status))
                statuses.append(status);
        }
    }
    return statuses;
}

QString code(const QString &kindName, const std::optional<qint64> &number)
{
    const PageKindWords *words = kind(kindName);
    // An unknown kind gives an empty code too, even with a number.
    if (!words || !number)
        return {};
    return words->prefix + u"-"_s + QString::number(*number);
}

} // namespace tavorn::devbackend::PageVocabulary
