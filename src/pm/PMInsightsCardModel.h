#pragma once

#include "model/ColorPair.h"
#include "pm/PMInsight.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;
class UserDefaults;

// What the product home's card "Lo más importante ahora" shows: the header,
// the lines under it, the carousel of open insights with its position, and
// the stored analysis reports. Everything but the insights already seen and
// the insight the carousel is at comes from the state.
struct PMInsightsCardModel
{
    struct Insight
    {
        QUuid id;
        QString label;
        ColorPair color;
        // The code of the page it cites, when that page is among the
        // product's and has a number.
        std::optional<QString> code;
        std::optional<QUuid> pageID;
        bool isNew = false;
        QString title;
        QString reason;
        bool operator==(const Insight &) const = default;
    };

    struct ConnectPrompt
    {
        ColorPair dot;
        QString message;
        bool operator==(const ConnectPrompt &) const = default;
    };

    struct Report
    {
        QUuid id;
        QString icon;
        QString title;
        // When the analysis finished, relative to now.
        QString date;
        QString summary;
        std::optional<QUuid> pageID;
        bool operator==(const Report &) const = default;
    };

    // The carousel's count; 0 shows none.
    qsizetype count = 0;
    // "3 nuevos", "1 nuevo"; none while every insight was seen.
    std::optional<QString> badge;
    // "Analizar" and "Buscar avisos", shown while Claude Code is ready and
    // enabled while no job runs.
    bool showsActions = false;
    bool actionsEnabled = false;
    std::optional<QString> lastSearch;
    bool showsJobRow = false;
    std::optional<ConnectPrompt> connect;
    bool showsNothingUrgent = false;

    QList<Insight> carousel;
    // The carousel's position: the index of the insight it is at, 0 when
    // that insight is not in it.
    int index = 0;
    QString position;
    bool previousEnabled = false;
    bool nextEnabled = false;

    QList<Report> reports;

    bool operator==(const PMInsightsCardModel &) const = default;

    static PMInsightsCardModel of(const AppState &state, const QSet<QString> &seen,
                                  const std::optional<QUuid> &current);

    static QString badgeText(qsizetype fresh);
    // The carousel's index of `current`, or 0.
    static int indexOf(const QList<PMInsight> &carousel, const std::optional<QUuid> &current);
    static std::optional<QString> lastSearchLine(const AppState &state);

    // "pm.seenInsights": the ids (upper case, joined with ",") of every
    // insight the card has shown, for the whole application. Ids are added
    // and never removed.
    static inline const QString seenKey = u"pm.seenInsights"_s;
    static QSet<QString> seen(const UserDefaults &defaults);
    // Adds the insights' ids to the seen set.
    static void markSeen(UserDefaults &defaults, const QList<PMInsight> &insights);

    static inline const QString nothingUrgent
        = u"Nada urgente. Pulsa «Buscar avisos» y te digo qué miraría yo ahora."_s;
};

} // namespace tavorn
