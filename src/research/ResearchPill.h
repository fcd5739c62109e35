#pragma once

#include "research/ResearchLabel.h"

namespace tavorn {

// A small state label: the text in its colour inside a capsule outlined in
// the same colour at 40 % opacity.
class ResearchPill final : public ResearchLabel
{
    Q_OBJECT
public:
    ResearchPill(const QString &text, ColorPair color, QWidget *parent = nullptr);
    void setPill(const QString &text, ColorPair color);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavorn
