#pragma once

#include "pages/PageListScreen.h"

namespace tavorn {

// The ideas of the selected product (specs still in research or discovery),
// most recently edited first.
class IdeasListView final : public PageListScreen
{
    Q_OBJECT
public:
    explicit IdeasListView(AppState &state, QWidget *parent = nullptr);

    static QString ideaTooltip();
    static QString emptyTitle();
    static QString emptyDetail();

protected:
    void rebuild() override;

private:
    void createIdea();
};

} // namespace tavorn
