#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tavorn {

// One item the connection flow's second step offers: a repository, project
// or app the account can see. A locked one (a private repository) shows a
// lock and can still be picked.
struct ConnectFlowChoice
{
    QString id;
    QString title;
    std::optional<QString> subtitle;
    bool locked = false;
    // Links the item to the product; failures are thrown with a Spanish text.
    std::function<QCoro::Task<void>()> choose;
};

} // namespace tavorn
