#pragma once

#include <QUuid>

namespace tavorn {

// An insight of the AI product manager about a product.
// Its fields arrive with the feature that reads and writes it.
struct PMInsight
{
    QUuid id;

    friend bool operator==(const PMInsight &, const PMInsight &) = default;
};

} // namespace tavorn
