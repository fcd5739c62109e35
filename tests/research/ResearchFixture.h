#pragma once

// For the research tests: a state with one open product, and pages of the
// research area added to it as a sync would store them.

#include "StateFixture.h"
#include "research/ResearchState.h"

namespace tavorn::test {

struct ResearchFixture : StateFixture
{
    Product product;

    explicit ResearchFixture(const QString &productName = u"Alfa"_s) : product(openWithProduct(productName)) { }

    ResearchState &research() { return state.research(); }

    LocalPage add(const QString &title, const QString &content, const std::optional<QUuid> &parentID = std::nullopt,
                  std::optional<int> number = std::nullopt, PageKind kind = PageKind::doc)
    {
        LocalPage page = addPage(product.id, kind, title, parentID);
        page.content = content;
        page.number = number;
        page.area = AppState::researchArea;
        state.store()->put(page);
        return page;
    }
};

} // namespace tavorn::test
