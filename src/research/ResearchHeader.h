#pragma once

#include <QWidget>

#include <functional>

namespace tavorn {

// The bar at the top of the research screens: the research symbol, a link
// back to the research home when `back` is given, the title and a trailing
// view at the right end.
class ResearchHeader final : public QWidget
{
    Q_OBJECT
public:
    ResearchHeader(const QString &title, std::function<void()> back, QWidget *trailing, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavorn
