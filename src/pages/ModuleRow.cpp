/*
 * Builds a clickable row for one page module: a link-style button fills the row, and the symbol,
 * title and mark lie on it as children. Whether the module is present is fixed at construction and
 * decides the tooltip, the tints and the mark; a click runs the action passed in, and
 * hoveringChanged() retints the mark.
 */
#include "pages/ModuleRow.h"

#include "editor/EditorWidgets.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

QString ModuleRow::help(const PageModule &module, bool present)
{
    if (present)
        return u"Ya está en la página: clic para ir a él"_s;
    // Only the detail is lowercased: "Tabla" with "Filas y columnas" reads "Añadir «Tabla»: filas
    // y columnas".
    return u"Añadir «"_s + module.title + u"»: "_s + module.detail.toLower();
}

ModuleRow::ModuleRow(const PageModule &module, bool present, std::function<void()> action, QWidget *parent)
    : DetailsHoverRow(5, parent),
      m_present(present),
      m_button(new StyledButton(LinkButtonStyle(), {}, this)),
      m_mark(
          new SymbolView(present ? u"checkmark"_s : u"plus"_s, 10, present ? Theme::green : Theme::textFaint, m_button))
{
    setFixedHeight(26);
    auto *outer = Box::row(this);
    outer->addWidget(m_button);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_button->setToolTip(help(module, present));
    m_button->setAccessibleName(module.title);

    auto *label = Box::row(m_button, 8, {6, 0, 6, 0});
    auto *symbol = new SymbolView(module.symbol, 11, present ? Theme::textFaint : Theme::textMuted, m_button);
    symbol->setFixedWidth(16);
    // Mouse events pass through the symbol, title and mark, so the button itself receives them
    // wherever the row is clicked.
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(symbol, 0, Qt::AlignVCenter);
    auto *title = EditorWidgets::elidedLabel(present ? Theme::textMuted : Theme::textBody, 12, m_button);
    title->setFullText(module.title);
    title->setObjectName(u"title"_s);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(title, 1, Qt::AlignVCenter);
    label->addSpacing(4);
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(m_mark, 0, Qt::AlignVCenter);
    connect(m_button, &StyledButton::clicked, this, [action = std::move(action)] { action(); });
}

void ModuleRow::hoveringChanged()
{
    // A present module keeps its green check; a missing one's plus turns faint again when the
    // pointer leaves.
    if (!m_present)
        m_mark->setTint(Tint::pair(isHovering() ? Theme::accent : Theme::textFaint));
}

} // namespace tavorn
