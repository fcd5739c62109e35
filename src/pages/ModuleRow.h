#pragma once

#include "pages/DetailsHoverRow.h"

#include "model/PageModule.h"

#include <functional>

namespace tavorn {

class StyledButton;
class SymbolView;

// A module the page can take: its symbol and title, and a mark: a green
// check when the text already has it (a click goes there), a "+" otherwise
// (a click adds it), in the accent colour while the pointer is over it.
class ModuleRow final : public DetailsHoverRow
{
    Q_OBJECT

public:
    ModuleRow(const PageModule &module, bool present, std::function<void()> action, QWidget *parent = nullptr);

    static QString help(const PageModule &module, bool present);

    StyledButton *button() const { return m_button; }
    SymbolView *mark() const { return m_mark; }

protected:
    void hoveringChanged() override;

private:
    bool m_present;
    StyledButton *m_button;
    SymbolView *m_mark;
};

} // namespace tavorn
