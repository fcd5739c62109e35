/*
 * Works out what a spec's card shows as plain values, without touching a widget. The card is put
 * together in of(), which takes the page's text, design frames and comments from the app state,
 * has counts() read the checklist (through the cache when there is one) and turns the numbers into
 * badges(). The age of the last edit is apart from that: edited() words it and editedUntil() says
 * how long the words hold, so both must keep the same thresholds.
 */
#include "tasks/BoardCardModel.h"

#include "app/AppState.h"
#include "design/DesignState.h"
#include "model/LocalPage.h"
#include "platform/RelativeDate.h"
#include "pm/PMState.h"
#include "tasks/BoardCountsCache.h"
#include "ui/style/Theme.h"
#include "workshop/WorkshopState.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The pull request's green, a little darker on a light card.
constexpr ColorPair pullGreen{0x7BD88F, 0x2F9E68};

// Returns a view into `line`, valid only while the text behind it lives.
QStringView trimBlanks(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(line[start]))
        ++start;
    while (end > start && blank(line[end - 1]))
        --end;
    return line.sliced(start, end - start);
}

// `one` is used as it stands, while `many` must hold a %1 for the number.
QString plural(int n, const QString &one, const QString &many)
{
    return n == 1 ? one : many.arg(n);
}

} // namespace

// A heading's effect lasts until the next line that starts with #, whatever its level, so a
// subheading inside the open questions ends them. For example "- [x] a", "- [ ] b", "## Preguntas
// abiertas", "- [ ] c", "- [x] d" gives done 1, total 2 and questions 1.
BoardCardModel::Counts BoardCardModel::counts(QStringView markdown)
{
    Counts result;
    bool inQuestions = false;
    for (const QStringView raw : markdown.tokenize(u'\n')) {
        const QStringView line = trimBlanks(raw);
        if (line.startsWith(u'#')) {
            inQuestions = line.contains(u"preguntas abiertas", Qt::CaseInsensitive);
            continue;
        }
        const bool unticked = line.startsWith(u"- [ ]");
        const bool ticked = !unticked && line.startsWith(u"- [x]", Qt::CaseInsensitive);
        // The slice is reached only when one of the five-character prefixes matched, so the line
        // is long enough for it.
        if ((!unticked && !ticked) || trimBlanks(line.sliced(5)).isEmpty())
            continue;
        // A ticked question is settled and counts nowhere, not even among the boxes done.
        if (inQuestions) {
            if (unticked)
                ++result.questions;
        } else {
            ++result.total;
            if (ticked)
                ++result.done;
        }
    }
    return result;
}

// The order of the checks is the order on the card, and a count of zero leaves its badge out.
QList<BoardCardModel::Badge> BoardCardModel::badges(const Counts &counts, int frames, std::optional<int> pull)
{
    using Kind = Badge::Kind;
    QList<Badge> row;
    if (counts.total >= 1) {
        const bool complete = counts.done == counts.total;
        row.append({Kind::checkboxes, u"checkmark.square"_s, u"%1/%2"_s.arg(counts.done).arg(counts.total),
                    complete ? Theme::green : Theme::textMuted,
                    u"Casillas hechas: %1 de %2"_s.arg(counts.done).arg(counts.total), true, complete});
    }
    if (counts.questions >= 1)
        row.append({Kind::questions, u"questionmark.circle"_s, QString::number(counts.questions), Theme::accent,
                    plural(counts.questions, u"1 pregunta abierta"_s, u"%1 preguntas abiertas"_s), false, false});
    if (frames >= 1)
        row.append({Kind::frames, u"paintbrush.pointed"_s, QString::number(frames), Theme::textMuted,
                    plural(frames, u"1 marco de Figma la cita"_s, u"%1 marcos de Figma la citan"_s), false, false});
    if (pull)
        row.append({Kind::pull, u"arrow.triangle.pull"_s, u"#%1"_s.arg(*pull), pullGreen,
                    u"El PR #%1, abierto en GitHub, la cita"_s.arg(*pull), false, false});
    return row;
}

QString BoardCardModel::edited(const QDateTime &editedAt, const QDateTime &now)
{
    // A time ahead gives negative seconds, which also pass this test.
    if (editedAt.secsTo(now) < 60)
        return u"ahora"_s;
    return RelativeDate::format(editedAt, now, RelativeDate::Units::short_);
}

namespace {

QDateTime localEditedUntil(const QDateTime &editedAt, const QDateTime &now)
{
    if (editedAt.secsTo(now) < 60)
        return editedAt.addSecs(60);
    // The steps the wording counts in (RelativeDate): within a day whole
    // minutes and then hours, within a month days and then weeks, within a
    // year months, then years; each also ends where the next larger one
    // begins.
    const QDateTime from = editedAt.toLocalTime();
    // How many whole steps from `from` have passed by `now`, at least one.
    const auto passed = [&now](const auto &step) {
        // Each step is measured from the edit itself, not from the step before, so a short month
        // does not shift the later ones: from 31 January two months lead to 31 March, not 28
        // March.
        int count = 1;
        while (step(count + 1) <= now)
            ++count;
        return count;
    };
    const QDateTime day = from.addDays(1);
    if (day > now) {
        const qint64 seconds = from.secsTo(now);
        // After 150 seconds the unit is a minute and the result is 180 seconds after the edit;
        // after 12000 seconds (3 h 20 min) it is an hour and the result is 4 hours after it.
        const qint64 unit = seconds >= 3600 ? 3600 : 60;
        return std::min(from.addSecs((seconds / unit + 1) * unit), day);
    }
    const QDateTime month = from.addMonths(1);
    if (month > now) {
        const int days = passed([&from](int n) { return from.addDays(n); });
        // With 5 days passed the next change is at day 6, with 9 at day 14. With 28 the sum gives
        // day 35, and the month's end, which comes first, is taken instead.
        const int next = days < 7 ? days + 1 : (days / 7 + 1) * 7;
        return std::min(from.addDays(next), month);
    }
    const QDateTime year = from.addYears(1);
    if (year > now)
        return std::min(from.addMonths(passed([&from](int n) { return from.addMonths(n); }) + 1), year);
    return from.addYears(passed([&from](int n) { return from.addYears(n); }) + 1);
}

} // namespace

QDateTime BoardCardModel::editedUntil(const QDateTime &editedAt, const QDateTime &now)
{
    // In UTC: comparing a local time with another costs a time zone lookup.
    return localEditedUntil(editedAt, now).toUTC();
}

BoardCardModel BoardCardModel::of(const AppState &state, const PageSummary &page, std::optional<int> pull,
                                  BoardCountsCache *cache)
{
    BoardCardModel model;
    model.page = page;
    model.pull = pull;
    const std::optional<LocalPage> local = state.localPage(page.id);
    // A page without a local copy is never marked as a change, and its checklist below stays at
    // zero, so it gets no checkbox or question badge.
    model.isChange = local && state.workshop().isChange(page);
    model.title = trimBlanks(page.title).isEmpty() ? untitled : page.title;
    model.code = page.code().value_or(QString());
    // Frames are looked up by the spec's code, so a spec without one shows none.
    const int frames = model.code.isEmpty() ? 0 : int(state.design().designFrames(model.code).size());
    Counts checklist;
    if (local)
        checklist = cache ? cache->counts(page.id, local->content) : counts(local->content);
    model.badgeRow = badges(checklist, frames, pull);
    const int comments = int(state.pm().pmComments().value(page.id).size());
    // Comments win over authorship: a spec written by Tavorn that also has comments shows only
    // their number.
    if (comments >= 1) {
        model.byline = plural(comments, u"1 comentario de Tavorn"_s, u"%1 comentarios de Tavorn"_s);
        model.bylineIsComments = true;
    } else if (page.writtenBy == u"Tavorn"_s) {
        model.byline = u"Escrito por Tavorn"_s;
    }
    model.toolTip
        = u"Abrir %1 · arrástrala para cambiarla de estado"_s.arg(model.code.isEmpty() ? u"la spec"_s : model.code);
    model.canBuild = page.status != PageStatus::launched;
    return model;
}

} // namespace tavorn
