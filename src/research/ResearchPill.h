#pragma once

#include "ui/style/Theme.h"

#include <QLabel>

namespace tavorn {

// A small state label: the text in its colour inside a capsule outlined in
// the same colour at 40 % opacity.
class ResearchPill final : public QLabel
{
    Q_OBJECT
public:
    ResearchPill(const QString &text, ColorPair color, QWidget *parent = nullptr);
    void setPill(const QString &text, ColorPair color);
    ColorPair pillColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorPair m_color;
};

} // namespace tavorn
