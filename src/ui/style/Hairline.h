#pragma once

#include <QWidget>

namespace tavorn {

// A line one pixel thick in the theme's border colour, as long as its
// layout makes it: between rows, under a header, between panes.
class Hairline final : public QWidget
{
    Q_OBJECT
public:
    explicit Hairline(QWidget *parent = nullptr);
    Hairline(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavorn
