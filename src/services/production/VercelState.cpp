/*
 * Searches the newest-first deployments for a ready one, passing over newer ones that failed or
 * are building.
 */
#include "services/production/VercelState.h"

namespace tavorn {

std::optional<VercelDeployment> VercelState::live() const
{
    for (const VercelDeployment &deployment : deployments) {
        if (deployment.isReady())
            return deployment;
    }
    return std::nullopt;
}

} // namespace tavorn
