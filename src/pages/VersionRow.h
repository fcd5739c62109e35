#pragma once

#include "pages/DetailsHoverRow.h"

#include "model/PageVersion.h"

#include <functional>

namespace tavorn {

class StyledButton;

// A version the backend keeps of the page: its date and title, and
// "Restaurar", seen while the pointer is over the row, which asks the panel
// to confirm.
class VersionRow final : public DetailsHoverRow
{
    Q_OBJECT

public:
    VersionRow(const PageVersion &version, std::function<void()> onRestore, QWidget *parent = nullptr);

    // Day, short month, hour and minute in Spanish; nothing when the
    // version's time cannot be read.
    static std::optional<QString> dateText(const PageVersion &version);

    StyledButton *restoreButton() const { return m_restore; }

protected:
    void hoveringChanged() override;

private:
    StyledButton *m_restore;
};

} // namespace tavorn
