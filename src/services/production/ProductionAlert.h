#pragma once

#include "model/Service.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace tavorn {

// One thing in production that asks the maker to act. Only an alert with
// both a service and an event may become a notification: the event is its
// stable identity, built from the snapshot's data alone, while `id` is new
// each time an alert is made.
struct ProductionAlert
{
    // In order of severity: bad is the worst.
    enum class Level { good, info, warn, bad };

    QUuid id = QUuid::createUuid();
    Level level = Level::info;
    QString title;
    QString detail;
    std::optional<QUrl> link; // the web page that shows the problem
    std::optional<QString> action; // the text of the button that opens it
    std::optional<Service> service; // none for advice
    std::optional<QString> event; // none for advice

    bool operator==(const ProductionAlert &) const = default;
};

} // namespace tavorn
