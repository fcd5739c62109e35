#pragma once

#include "services/clients/VercelRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// The Vercel part of a production snapshot: the linked project's latest
// production deployments.
struct VercelState
{
    QString project; // the project's name, else its id
    QList<VercelDeployment> deployments; // newest first

    // The newest deployment that is ready, or nothing.
    std::optional<VercelDeployment> live() const;
};

} // namespace tavorn
