#pragma once

#include "model/ColorPair.h"
#include "model/PageSummary.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class BoardCountsCache;

// What the card of one spec on the board of phases shows, worked out from
// the state without widgets.
struct BoardCardModel
{
    // The spec's checklist: boxes ticked and all boxes outside its open
    // questions, and the questions still unticked.
    struct Counts
    {
        int done = 0;
        int total = 0;
        int questions = 0;
        friend bool operator==(const Counts &, const Counts &) = default;
    };

    struct Badge
    {
        enum class Kind { checkboxes, questions, frames, pull };
        Kind kind = Kind::checkboxes;
        QString symbol;
        QString text;
        ColorPair color;
        QString toolTip;
        // The checkbox badge sits in a small rounded frame, tinted green once
        // every box is ticked.
        bool framed = false;
        bool tinted = false;
        friend bool operator==(const Badge &, const Badge &) = default;
    };

    PageSummary page;
    std::optional<int> pull;
    bool isChange = false;
    // The title as shown: "Sin título" for a blank one.
    QString title;
    QList<Badge> badgeRow;
    // "2 comentarios de Tavorn", or "Escrito por Tavorn", or nothing.
    std::optional<QString> byline;
    bool bylineIsComments = false;
    QString code;
    QString toolTip;
    // A launched spec is not built again from its card.
    bool canBuild = false;

    static inline const QString untitled = u"Sin título"_s;
    static inline const QString buildToolTip
        = u"Construir con Tavorn: abre el panel de trabajo, en una rama aparte, y la pasa a Construcción"_s;
    static inline const QString buildAction = u"Construir con Tavorn"_s;
    static inline const QString editedToolTip = u"Última edición"_s;

    // `cache`, when given, keeps the checklist counts of texts read before.
    static BoardCardModel of(const AppState &state, const PageSummary &page, std::optional<int> pull,
                             BoardCountsCache *cache = nullptr);
    // Reads the spec's Markdown line by line: boxes "- [ ] …" and "- [x] …"
    // (any indent, a capital X too, never an empty one), those under a
    // heading with "preguntas abiertas" counting as open questions.
    static Counts counts(QStringView markdown);
    static QList<Badge> badges(const Counts &counts, int frames, std::optional<int> pull);
    // "ahora" under a minute (and for a time ahead), else the short Spanish
    // relative form ("hace 3 h").
    static QString edited(const QDateTime &editedAt, const QDateTime &now);
    // The first moment after `now` at which edited() may word `editedAt`
    // otherwise: until then the words stay those of `now` (they only move on
    // as the minutes, hours, days, weeks, months or years since the edit
    // count up, in local time).
    static QDateTime editedUntil(const QDateTime &editedAt, const QDateTime &now);

    friend bool operator==(const BoardCardModel &, const BoardCardModel &) = default;
};

} // namespace tavorn
