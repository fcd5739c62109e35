#pragma once

#include "pages/DetailsHoverRow.h"

#include "model/PageSummary.h"

#include <functional>

namespace tavorn {

class AppState;
class StyledButton;

// A related or linking page in the details panel: its status, code and
// title open it; with a remove action, an "×" seen while the pointer is over
// the row unrelates it.
class RelatedRow final : public DetailsHoverRow
{
    Q_OBJECT

public:
    RelatedRow(AppState &state, const PageSummary &page, std::function<void()> onRemove, QWidget *parent = nullptr);

    // "<title> · <status in lower case>: clic para abrirla".
    static QString openHelp(const PageSummary &page);

    StyledButton *openButton() const { return m_open; }
    // Nothing for a linking page.
    StyledButton *removeButton() const { return m_remove; }

protected:
    void hoveringChanged() override;

private:
    StyledButton *m_open;
    StyledButton *m_remove = nullptr;
};

} // namespace tavorn
