#pragma once

#include "model/ColorPair.h"
#include "model/Tint.h"

#include <QFont>
#include <QWidget>

#include <optional>

class QLabel;

namespace tavorn {

class ElidedLabel;

class StyledButton;

// Small pieces the editor screen is built from.
namespace EditorWidgets {

// Gives the widget and its children a theme colour for text and symbols.
void tint(QWidget *widget, ColorPair color);
// A symbol at Theme::s(13) in a 28 × 28 square that is clickable as a whole,
// in the muted text colour; the help is its tooltip and accessible name.
StyledButton *iconButton(const QString &symbol, const QString &help, QWidget *parent);

// A one-line label that ends in "…" when cut, with the whole text as tool tip.
ElidedLabel *elidedLabel(ColorPair color, double size, QWidget *parent, QFont::Weight weight = QFont::Normal);

} // namespace EditorWidgets

// A rounded rectangle behind its children: an optional fill and a 1-point
// outline drawn inside the bounds. A radius below 0 draws a capsule.
class OutlinedFrame final : public QWidget
{
    Q_OBJECT

public:
    OutlinedFrame(double radius, std::optional<ColorPair> fill, ColorPair outline, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    std::optional<ColorPair> m_fill;
    ColorPair m_outline;
};

} // namespace tavorn
