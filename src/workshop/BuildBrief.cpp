/*
 * Turns a spec, an analysis report or an insight into a brief for a build: a title, a branch slug,
 * the pages to read and the task in words. The three makers differ in where the text and pages
 * come from, and each passes its wording through branchSlug(). That reduces the text to a few
 * hyphenated words and then limits its size in bytes.
 */
#include "workshop/BuildBrief.h"

#include "app/AppState.h"
#include "model/PageSummary.h"
#include "platform/Text.h"
#include "pm/PMInsight.h"
#include "pm/PMReport.h"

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
        // Counted before the character is added: after 99 bytes, a two-byte letter makes 101, so
        // the loop stops and the result keeps 99.
        bytes += character.toUtf8().size();
        if (bytes > maxSlugBytes)
            break;
        bounded += character;
    }
    // The cut can fall just after a separator, which would leave a hyphen at the end.
    while (bounded.endsWith(u'-'))
        bounded.chop(1);
    return bounded;
}

} // namespace

BuildBrief BuildBrief::forSpec(const PageSummary &spec, const AppState &state)
{
    const QString code = spec.code().value_or(QString());
    BuildBrief brief;
    brief.id = QUuid::createUuid();
    // Without a code the joined text starts with a space, which the trim removes.
    brief.title = Text::trimBlanks(code + u' ' + spec.title);
    brief.slug = branchSlug(brief.title);
    brief.specID = spec.id;
    brief.pages.append(spec.id);
    std::optional<QUuid> chosenSketch;
    bool decided = false;
    // Each decided sketch adds its decision, but only the first of them counts as chosen. If the
    // second and third of three sketches are decided, the pages are the spec, both decisions and
    // then the second sketch.
    for (const Sketch &sketch : state.sketches(spec.id)) {
        const std::optional<PageSummary> decision = state.decision(sketch.id);
        if (!decision)
            continue;
        brief.pages.append(decision->id);
        decided = true;
        if (!chosenSketch)
            chosenSketch = sketch.id;
    }
    if (chosenSketch)
        brief.pages.append(*chosenSketch);
    brief.task = u"Construye la spec "_s + code + u" «"_s + spec.title
        + u"»: que cumpla todos sus criterios de aceptación"_s
        + (decided ? u", siguiendo el boceto elegido y su decisión."_s : u"."_s);
    return brief;
}

BuildBrief BuildBrief::forReport(const PMReport &report)
{
    const std::optional<PMAnalysis> analysis = report.kind();
    const QString named = analysis ? analysis->title() : u"Análisis"_s;
    BuildBrief brief;
    brief.id = QUuid::createUuid();
    brief.title = named + u": mejoras"_s;
    // A report without a known analysis gets the slug "analisis" alone.
    brief.slug = branchSlug(u"analisis "_s + (analysis ? analysis->title() : QString()));
    if (report.pageID)
        brief.pages.append(*report.pageID);
    brief.task = u"Aplica en el código lo que propone el análisis «"_s + named + u"»: "_s + report.summary
        + u"\nEmpieza por lo más importante y deja fuera lo que necesite una decisión de la persona (dilo en el "
          "PR)."_s;
    return brief;
}

BuildBrief BuildBrief::forInsight(const PMInsight &insight)
{
    const QString title = insight.displayTitle();
    BuildBrief brief;
    brief.id = QUuid::createUuid();
    brief.title = title;
    // The prefix counts towards the word limit, leaving room for five words of the title.
    brief.slug = branchSlug(insight.isSecurity() ? u"seguridad "_s + title : title);
    if (insight.pageID)
        brief.pages.append(*insight.pageID);
    brief.task = title + u".\n"_s + insight.reason;
    if (!insight.actionPrompt.isEmpty())
        brief.task += u"\nLo que propone Tavorn: "_s + insight.actionPrompt;
    return brief;
}

QString BuildBrief::slugify(const QString &text)
{
    // "Árbol" becomes "arbol" and "Ñandú" "nandu": accents go, the letters stay.
    const QString folded = Text::fold(text).toLower();
    QStringList words;
    QString word;
    // Going by whole code points keeps a character outside the basic plane from being split into
    // surrogates.
    for (const char32_t c : QStringView(folded).toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            word.append(QString::fromUcs4(&c, 1));
            continue;
        }
        // Only a finished word is added, so ", " between two words gives one hyphen and leading
        // punctuation gives none.
        if (!word.isEmpty())
            words.append(std::exchange(word, QString()));
        // With seven words, the separator after the sixth ends the loop and the seventh is never
        // read.
        if (words.size() == maxWords)
            break;
    }
    // A text that ends in a letter or digit has no separator to close its last word, so it is
    // added here.
    if (!word.isEmpty() && words.size() < maxWords)
        words.append(word);
    return words.join(u'-');
}

QString BuildBrief::branchSlug(const QString &text)
{
    // The word limit alone does not bound the size: a single ASCII word of 120 letters is cut to
    // 100. Text without letters or digits gives an empty slug.
    return boundedInBytes(slugify(text));
}

} // namespace tavorn
