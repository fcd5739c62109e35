/*
 * Builds both kinds of box through one template that differs only in the layout class.
 */
#include "ui/style/BoxLayouts.h"

#include <QBoxLayout>

namespace tavorn::Box {

namespace {

template <typename Layout> Layout *box(QWidget *parent, int spacing, QMargins margins)
{
    auto *layout = new Layout(parent);
    // Set even when zero, since a new layout would otherwise take the style's margins.
    layout->setContentsMargins(margins);
    // Left unset, the spacing stays the layout's own default.
    if (spacing != styleSpacing)
        layout->setSpacing(spacing);
    return layout;
}

} // namespace

QVBoxLayout *column(QWidget *parent, int spacing, QMargins margins)
{
    return box<QVBoxLayout>(parent, spacing, margins);
}

QHBoxLayout *row(QWidget *parent, int spacing, QMargins margins)
{
    return box<QHBoxLayout>(parent, spacing, margins);
}

} // namespace tavorn::Box
