/*
 * Turns the repository data in Inputs into one Spanish Markdown page. markdown() builds a list of
 * lines from top to bottom and joins them at the end, so an empty entry is a blank line between
 * blocks. The introduction comes from the description and from readmeIntro(), the facts from
 * languageShares() and the optional fields. Pull requests pass through kept() before they are
 * counted or limited, then through pullLine(), which takes topic and title from topicAndTitle().
 * The wording rules come from ReleaseText, and nothing is stored between calls.
 */
#include "github/OverviewMarkdown.h"

#include "editor/MarkdownLink.h"
#include "github/ReleaseText.h"
#include "platform/AppLocale.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn::OverviewMarkdown {

namespace {

// Both paragraph limits count code points as visibleLength() does, not QChars. A paragraph of 30
// is dropped and one of 31 stays.
constexpr qsizetype minParagraph = 31;
constexpr qsizetype maxParagraph = 600;
constexpr qsizetype maxMerged = 20;
constexpr qsizetype maxOpen = 10;

// Counts what a person sees as characters: one accented letter is one.
qsizetype visibleLength(const QString &text)
{
    // Composing first turns "e" plus a combining accent into one code point, and UCS-4 makes an
    // emoji outside the basic plane one unit instead of a surrogate pair.
    return text.normalized(QString::NormalizationForm_C).toUcs4().size();
}

// Text that fits comes back as it was, not normalized. Longer text is cut in its composed form, so
// a surrogate pair is never split, and the ellipsis comes on top: a limit of 600 can give 601 code
// points.
QString cutAfter(const QString &text, qsizetype characters)
{
    const QList<uint> codePoints = text.normalized(QString::NormalizationForm_C).toUcs4();
    if (codePoints.size() <= characters)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), characters) + u"…"_s;
}

// Both tests are needed. section() refuses bot branches and maintenance prefixes, but files "Bump
// zlib to 2" under "Mejoras"; isMaintenance() catches that one by its title.
bool kept(const GitHubPull &pull)
{
    return ReleaseText::section(pull, false) && !ReleaseText::isMaintenance(pull.title);
}

QString pullLine(const GitHubPull &pull)
{
    const auto [topic, clean] = topicAndTitle(pull.title);
    QString line = u"- "_s;
    if (topic)
        line += u"**%1:** "_s.arg(*topic);
    // Both values go in through one arg() call, so a "%2" inside a pull request's title stays as
    // text. The number comes from the record because the clean title has lost its trailing
    // "(#31)".
    return line + u"%1 (%2)"_s.arg(clean, MarkdownLink::make(u"#"_s + QString::number(pull.number), pull.htmlUrl));
}

// Treats `characters` as a set, not as a prefix or suffix; text made only of them comes back
// empty.
QString trimmedOf(const QString &text, const QString &characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text.at(start)))
        ++start;
    while (end > start && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString spanishDate(const QDate &date)
{
    // The quotes keep "de" literal; without them its "d" would be read as the day.
    return AppLocale::qt().toString(date, u"d 'de' MMMM 'de' yyyy"_s);
}

std::optional<QString> scope(const QString &title)
{
    // Takes any word of letters as the type, not just the ones cleanTitle() knows, but the
    // parenthesis must follow it directly and the colon must come after, with at most a "!"
    // between.
    static const QRegularExpression expression(u"^[a-zA-Z]+\\(([^)]+)\\)!?:"_s);
    const QRegularExpressionMatch match = expression.match(title);
    if (!match.hasMatch())
        return std::nullopt;
    const QString inner = ReleaseText::trimBlanks(match.captured(1));
    if (inner.isEmpty())
        return std::nullopt;
    return ReleaseText::capitalized(inner);
}

// A leading bracket wins over the scope: "[Auth] fix(login): x" has the topic "Auth", and "login"
// is dropped with the prefix. Only a title without a bracket falls back to scope().
std::pair<std::optional<QString>, QString> topicAndTitle(const QString &title)
{
    static const QRegularExpression bracket(u"^\\[([^\\]]+)\\]\\s*"_s);
    const QRegularExpressionMatch match = bracket.match(title);
    if (match.hasMatch()) {
        const QString topic = trimmedOf(match.captured(0).trimmed(), u"[] "_s);
        // "[ ] Tidy up" leaves no topic, yet the bracket is still cut from the title.
        return {topic.isEmpty() ? std::nullopt : std::optional(topic),
                ReleaseText::cleanTitle(title.mid(match.capturedLength(0)))};
    }
    return {scope(title), ReleaseText::cleanTitle(title)};
}

QString languageShares(const QHash<QString, qint64> &bytes)
{
    // A QHash has no fixed order, so the pairs are first sorted by name; the stable sort by size
    // below then keeps that order among equals.
    QList<std::pair<QString, qint64>> languages(bytes.keyValueBegin(), bytes.keyValueEnd());
    // Equal counts keep one fixed order: the names'.
    std::sort(languages.begin(), languages.end());
    // The total includes the languages left out later, so the printed shares may add up to less
    // than 100.
    qint64 total = 0;
    for (const auto &[name, count] : std::as_const(languages))
        total += count;
    // Also keeps the division below from running with a zero total.
    if (total < 1)
        return {};
    std::stable_sort(languages.begin(), languages.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList shares;
    for (const auto &[name, count] : std::as_const(languages)) {
        // The limit is tested before rounding. With 700, 200, 85 and 15 bytes the shares are 70,
        // 20, 8.5 and 1.5: the third prints as 9 % and the last is dropped, though it would round
        // to 2.
        const double share = double(count) * 100.0 / double(total);
        if (share < 2)
            continue;
        shares.append(u"%1 %2 %"_s.arg(name).arg(qint64(std::round(share))));
        if (shares.size() == 4)
            break;
    }
    return shares.join(u", "_s);
}

// Gathers lines in `current` until a blank line, a block marker or a code fence ends the
// paragraph; `close` then decides whether it joins `collected`.
QStringList readmeIntro(const std::optional<QString> &readme, const std::optional<QString> &skipping)
{
    if (!readme)
        return {};
    // "\r\n" comes first so that a Windows line ending is one break. Split in two, it would put an
    // empty line after every line and end each paragraph there.
    static const QRegularExpression lineBreak(u"\\r\\n|[\\n\\r\\x{2028}\\x{2029}\\x{0B}\\x{0C}\\x{85}]"_s);
    static const QRegularExpression numbered(u"^\\d+\\. "_s);
    static const QRegularExpression tag(u"<[^>]+>"_s);
    // Without its outer dots and in lower case, the description "A notes app." also matches a
    // paragraph that begins "A notes app for teams".
    const QString skip = skipping ? trimmedOf(*skipping, u". "_s).toLower() : QString();
    QStringList collected;
    QStringList current;
    bool fenced = false;
    const auto close = [&] {
        const QString text = ReleaseText::trimBlanks(current.join(u' '));
        // Cleared before the checks, so a refused paragraph does not run into the next one.
        current.clear();
        if (visibleLength(text) < minParagraph)
            return;
        if (skipping && text.toLower().startsWith(skip))
            return;
        collected.append(text);
    };
    for (const QString &raw : readme->split(lineBreak)) {
        QString line = ReleaseText::trimBlanks(raw);
        // Either marker flips the state, and the text before the fence is closed first so that it
        // does not join the text after it.
        if (line.startsWith(u"```"_s) || line.startsWith(u"~~~"_s)) {
            close();
            fenced = !fenced;
            continue;
        }
        if (fenced)
            continue;
        const bool breaks = line.isEmpty() || numbered.match(line).hasMatch();
        bool blockStart = false;
        // Lines that open with one of these are left out whole: headings, images, badges, HTML,
        // tables, rules, lists and quotes. Emphasis such as "*word*" stays, because the list
        // markers include their space.
        for (const QStringView prefix : {u"#", u"!", u"[!", u"<", u"|", u"---", u"===", u"- ", u"* ", u">"}) {
            if (line.startsWith(prefix))
                blockStart = true;
        }
        if (breaks || blockStart) {
            close();
            // A second-level heading ends the introduction once something was collected; before
            // that, the search goes on beneath it. "### " does not count, since its third
            // character is not a space.
            if ((line.startsWith(u"## "_s) && !collected.isEmpty()) || collected.size() >= 2)
                break;
            continue;
        }
        line.remove(tag);
        current.append(line);
    }
    // Takes in a paragraph that runs to the end of the README. After the break above `current` is
    // empty, so this adds nothing.
    close();
    QStringList result;
    // There can be more than two: a fence closes a paragraph without checking the count, so one
    // more may follow it.
    for (const QString &paragraph : collected.first(std::min<qsizetype>(2, collected.size())))
        result.append(visibleLength(paragraph) > maxParagraph ? cutAfter(paragraph, maxParagraph) : paragraph);
    return result;
}

QString markdown(const Inputs &in, const QDate &today)
{
    QStringList lines;
    lines.append(u"_Escrita por Tavorn el %1 a partir del repositorio %2 de GitHub. Es tuya: corrígela y "
                 u"complétala._"_s.arg(spanishDate(today), MarkdownLink::make(in.info.fullName, in.info.htmlUrl)));
    lines.append(QString());
    lines.append(u"## Qué es"_s);

    QStringList paragraphs;
    const QString description = in.info.description.value_or(QString()).trimmed();
    // The full stop is only for the page; readmeIntro() gets the description without it.
    if (!description.isEmpty())
        paragraphs.append(description.endsWith(u'.') ? description : description + u'.');
    paragraphs.append(
        readmeIntro(in.readme, description.isEmpty() ? std::nullopt : std::optional<QString>(description)));
    if (paragraphs.isEmpty()) {
        lines.append(u"_GitHub no cuenta qué es: el repositorio no tiene descripción ni README. Escríbelo aquí en "
                     u"dos frases._"_s);
    } else {
        lines.append(paragraphs.join(u"\n\n"_s));
    }

    QStringList facts;
    const QString homepage = ReleaseText::trimBlanks(in.info.homepage.value_or(QString()));
    if (!homepage.isEmpty())
        facts.append(u"- **Web:** "_s + homepage);
    if (const QString shares = languageShares(in.languages); !shares.isEmpty())
        facts.append(u"- **Hecho con:** "_s + shares);
    if (in.info.topics && !in.info.topics->isEmpty())
        facts.append(u"- **Temas:** "_s + in.info.topics->join(u", "_s));
    // Converted to local time before taking the date, since a moment late in the UTC day can fall
    // on another day here.
    if (in.info.createdAt)
        facts.append(u"- **Empezado:** "_s + spanishDate(in.info.createdAt->toLocalTime().date()));
    if (!in.releases.isEmpty()) {
        const GitHubRelease &latest = in.releases.first();
        QString fact = u"- **Última versión:** "_s + ReleaseText::versionName(latest.tagName);
        if (latest.publishedAt)
            fact += u" (%1)"_s.arg(spanishDate(latest.publishedAt->toLocalTime().date()));
        if (in.releases.size() >= 2)
            fact += u" · %1 publicadas"_s.arg(in.releases.size());
        facts.append(fact);
    }
    if (!facts.isEmpty()) {
        lines.append(QString());
        lines.append(facts);
    }

    lines.append(QString());
    lines.append(u"## En qué se ha trabajado"_s);
    // Filtered before the limit applies, so maintenance does not use up any of the twenty places.
    QList<GitHubPull> merged;
    for (const GitHubPull &pull : in.merged) {
        if (kept(pull))
            merged.append(pull);
    }
    if (merged.isEmpty()) {
        lines.append(in.merged.isEmpty() ? u"_Aún no hay PRs fusionados. Cuando los haya, sus títulos dicen mucho de "
                                           u"por dónde va el producto._"_s
                                         : u"_Los últimos PRs son de mantenimiento (dependencias, CI…)._"_s);
    } else {
        // At least 1 here, because the list is not empty, so at(n - 1) is valid.
        const qsizetype n = std::min(maxMerged, merged.size());
        const GitHubPull &newest = merged.first();
        const GitHubPull &oldest = merged.at(n - 1);
        // The sentence needs the dates at both ends of the range; if one is missing it is left out
        // and the changes are still listed.
        if (n == 1 && newest.mergedAt) {
            lines.append(u"El último cambio, del %1."_s.arg(spanishDate(newest.mergedAt->toLocalTime().date())));
        } else if (newest.mergedAt && oldest.mergedAt) {
            lines.append(u"Los %1 últimos cambios, del %2 al %3."_s.arg(n).arg(
                spanishDate(oldest.mergedAt->toLocalTime().date()),
                spanishDate(newest.mergedAt->toLocalTime().date())));
        }
        // Going by section first gives the fixed printing order; inside each one the pulls stay
        // newest first. The `false` must match the one in kept(), which has already ruled out
        // pulls without a section.
        for (const QString &section : ReleaseText::sections) {
            QStringList sectionLines;
            for (const GitHubPull &pull : merged.first(n)) {
                if (ReleaseText::section(pull, false) == section)
                    sectionLines.append(pullLine(pull));
            }
            if (sectionLines.isEmpty())
                continue;
            lines.append(QString());
            lines.append(u"### "_s + section);
            lines.append(sectionLines);
        }
    }

    QStringList underWay;
    for (const GitHubPull &pull : in.open) {
        if (!kept(pull))
            continue;
        // An unknown draft state counts as not a draft.
        underWay.append(pullLine(pull) + (pull.draft.value_or(false) ? u" · borrador"_s : QString()));
        // Counts only the lines written, so skipped maintenance pulls do not shorten the list.
        if (underWay.size() == maxOpen)
            break;
    }
    if (!underWay.isEmpty()) {
        lines.append(QString());
        lines.append(u"## En curso"_s);
        lines.append(underWay);
    }

    lines.append(QString());
    lines.append(u"## Preguntas abiertas"_s);
    lines.append(u"- ¿Para quién es y qué problema le resuelve?"_s);
    lines.append(u"- ¿Qué no va a hacer nunca?"_s);
    return lines.join(u'\n') + u'\n';
}

} // namespace tavorn::OverviewMarkdown
