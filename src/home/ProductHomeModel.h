#pragma once

#include "app/AppState.h"
#include "home/OpenQuestion.h"
#include "home/SinceItem.h"
#include "model/PageSummary.h"
#include "model/Product.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// One page line of a home card: the page, its kind glyph (else its status
// glyph) and what stands at its right end.
struct HomeRowModel
{
    enum class Trailing { none, area, text };

    PageSummary page;
    bool showKind = false;
    Trailing trailing = Trailing::none;
    QString trailingText; // the area, a relative date or "3 specs"
};

// The six cards of "El producto", in their order on the home.
enum class HomeCardKind { inProgress, toDecide, ideas, versions, openQuestions, recent };

// What one card shows: header, rows (for "Versiones" the drafts as `rows`
// and the published pages as `published`) and its empty state.
struct HomeCardModel
{
    HomeCardKind kind = HomeCardKind::inProgress;
    QString title;
    std::optional<qsizetype> count;
    std::optional<QString> more; // the header link
    QList<HomeRowModel> rows;
    QList<HomeRowModel> published;
    QList<OpenQuestion> questions;
    // The sentence of the empty state, and its button (none for the open
    // questions' sentence).
    std::optional<QString> emptyText;
    std::optional<QString> emptyButton;
};

// What the product home shows, computed afresh from the state.
struct ProductHomeModel
{
    static constexpr qsizetype rowLimit = 6;
    static constexpr qsizetype questionLimit = 8;
    static constexpr qsizetype versionLimit = 3;

    std::optional<Product> product;
    bool hasPages = false;
    QString summary; // "12 páginas · 2 áreas · última edición ayer"
    // The overview page to open, else whether the link offers to write it.
    std::optional<PageSummary> overviewPage;
    bool canWriteOverview = false;
    // "Desde la última vez": the baseline's date while the visit has begun,
    // and its items.
    std::optional<QDateTime> visitDate;
    QList<SinceItem> since;
    QList<HomeCardModel> cards;

    static ProductHomeModel of(const AppState &state);
    static QString summaryOf(const QList<PageSummary> &pages, qsizetype areas, const QDateTime &now);
    static HomeCardModel card(const AppState &state, HomeCardKind kind, const QList<PageSummary> &pages,
                              const QDateTime &now);
    // "1 spec", "3 specs"; nothing for none.
    static std::optional<QString> specCount(const AppState &state, const QUuid &pageID);

    // What a card's header link and its empty state's button do.
    static void openMore(AppState &state, HomeCardKind kind);
    static void runEmptyAction(AppState &state, HomeCardKind kind);
};

} // namespace tavorn
