#pragma once

#include "platform/Error.h"

namespace tavorn {

// A metrics client's or the connect action's failure: a Spanish sentence.
class MetricsError final : public Error
{
public:
    explicit MetricsError(QString text) : Error(std::move(text)) { }
};

} // namespace tavorn
