#pragma once

#include <QWidget>

namespace tavorn {

// A full-width line one pixel high in the theme's border colour, between
// rows or under a header.
class Hairline final : public QWidget
{
    Q_OBJECT
public:
    explicit Hairline(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavorn
