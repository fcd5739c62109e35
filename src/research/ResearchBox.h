#pragma once

#include "ui/style/Theme.h"

#include <QWidget>

#include <optional>

namespace tavorn {

// A rounded box behind research cards and rows: a fill at some opacity, a
// 1-pt outline, solid or dashed. It lets the mouse through to the button it
// sits in, if any.
class ResearchBox final : public QWidget
{
    Q_OBJECT
public:
    // Set through the chained setters: Look().radius(8).fill(Theme::raised, 0.4).
    struct Look
    {
        double corner = 10;
        std::optional<ColorPair> fillColor;
        double fillOpacity = 1;
        std::optional<ColorPair> outlineColor = Theme::border;
        double outlineOpacity = 1;
        // Dash and gap in points; none draws a solid line.
        std::optional<std::pair<double, double>> dashes;
        bool isCapsule = false;

        Look radius(double value) const
        {
            Look look = *this;
            look.corner = value;
            return look;
        }
        Look fill(ColorPair color, double opacity = 1) const
        {
            Look look = *this;
            look.fillColor = color;
            look.fillOpacity = opacity;
            return look;
        }
        Look outline(std::optional<ColorPair> color, double opacity = 1) const
        {
            Look look = *this;
            look.outlineColor = color;
            look.outlineOpacity = opacity;
            return look;
        }
        Look dash(double dash, double gap) const
        {
            Look look = *this;
            look.dashes = std::pair(dash, gap);
            return look;
        }
        Look capsule() const
        {
            Look look = *this;
            look.isCapsule = true;
            return look;
        }
    };

    explicit ResearchBox(const Look &look, QWidget *parent = nullptr);
    void setLook(const Look &look);

    static void paint(QPainter &painter, const QRectF &rect, const Look &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace tavorn
