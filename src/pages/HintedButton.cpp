#include "pages/HintedButton.h"

#include "pages/ListText.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"

#include <QHBoxLayout>

namespace tavorn {

StyledButton *hintedButton(const QString &text, const QString &keys, QWidget *parent)
{
    auto *button = new StyledButton(QuietButtonStyle(true), QString(), parent);
    button->setAccessibleName(text);
    // The style's padding is added around the layout's own size.
    auto *row = Box::row(button, 6);
    row->addStretch(1);
    for (const auto &[label, opacity] : {std::pair{text, 1.0}, std::pair{keys, 0.6}}) {
        // The prominent quiet style's label font.
        auto *part = new ListText(
            label, {.size = 12, .weight = QFont::DemiBold, .opacity = opacity, .followsPalette = true}, button);
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(part, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return button;
}

} // namespace tavorn
