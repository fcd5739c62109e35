#pragma once

#include "model/PageKind.h"
#include "pages/PageListScreen.h"

namespace tavorn {

struct KindListModel;

// Every page of one kind in the selected product, grouped by status.
class KindListView final : public PageListScreen
{
    Q_OBJECT
public:
    KindListView(AppState &state, PageKind kind, QWidget *parent = nullptr);

    PageKind kind() const { return m_kind; }
    // Lists another kind in place.
    void setKind(PageKind kind);

protected:
    void rebuild() override;

private:
    QWidget *headerActions(const KindListModel &model);

    PageKind m_kind;
};

} // namespace tavorn
