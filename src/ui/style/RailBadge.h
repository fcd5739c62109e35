#pragma once

#include "model/ColorPair.h"
#include "model/Service.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace tavorn {

// The icon rail's face of a sidebar row, 36 × 32, on the selected fill while
// its screen is shown: a service's icon with an optional dot over its
// bottom-trailing corner, or a symbol. It takes no clicks.
class RailBadge final : public QWidget
{
public:
    RailBadge(Service service, std::optional<ColorPair> dot, bool selected, QWidget *parent = nullptr);
    RailBadge(QString symbol, bool selected, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RailBadge(std::optional<Service> service, QString symbol, std::optional<ColorPair> dot, bool selected,
              QWidget *parent);

    std::optional<Service> m_service;
    QString m_symbol;
    std::optional<ColorPair> m_dot;
    bool m_selected;
};

} // namespace tavorn
