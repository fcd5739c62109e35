#pragma once

#include "platform/Error.h"

namespace tavorn {

// A git command or a build step that failed; the message is git's own
// standard error, trimmed, or a sentence of ours.
class BuildError : public Error
{
public:
    using Error::Error;
};

} // namespace tavorn
