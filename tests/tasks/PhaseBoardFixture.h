#pragma once

#include "StateFixture.h"

#include "pm/PMState.h"

namespace tavorn::test {

using namespace Qt::StringLiterals;

// A state without backend whose selected product holds the pages a test of
// the board of phases adds, each edited some minutes before the clock's now.
struct PhaseBoardFixture
{
    StateFixture f;
    Product product = f.openWithProduct();

    LocalPage add(const QString &title, PageStatus status = PageStatus::research,
                  std::optional<int> number = std::nullopt, std::optional<QString> area = std::nullopt,
                  int minutesAgo = 10, const QString &content = QString(), PageKind kind = PageKind::spec)
    {
        LocalPage page = f.addPage(product.id, kind, title);
        page.status = status;
        page.number = number;
        page.area = std::move(area);
        page.content = content;
        page.editedAt = f.clock.now().addSecs(-60 * minutesAgo);
        f.state.store()->put(page);
        return page;
    }

    // An open insight of the product, sent to the board.
    PMInsight addInsight(const QString &title, const std::optional<QUuid> &pageID = std::nullopt)
    {
        PMInsight insight{QUuid::createUuid(),          product.id,   u"idea"_s,   title,
                          u"Lo piden tres clientes."_s, u"Hacerlo"_s, u"Hazlo."_s, pageID,
                          u"2026-03-01T09:00:00Z"_s};
        PMState &pm = f.state.pm();
        pm.setPmInsights(pm.pmInsights() + QList<PMInsight>{insight});
        QSet<QUuid> board = pm.boardInsightIDs();
        board.insert(insight.id);
        pm.setBoardInsightIDs(board);
        return insight;
    }
};

} // namespace tavorn::test
