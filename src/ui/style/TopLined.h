#pragma once

#include <QWidget>

namespace tavorn {

// A widget with a hairline in the border colour along its top edge, under
// the children of its own layout (or, empty and one pixel high, a hairline
// alone).
class TopLined final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavorn
