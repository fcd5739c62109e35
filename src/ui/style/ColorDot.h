#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace tavorn {

// A filled circle, `diameter` points wide. Its colour is either fixed or
// read at every paint, so a theme colour follows the appearance.
class ColorDot final : public QWidget
{
public:
    explicit ColorDot(int diameter, QWidget *parent = nullptr);
    ColorDot(int diameter, std::function<QColor()> color, QWidget *parent = nullptr);

    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_color;
};

} // namespace tavorn
