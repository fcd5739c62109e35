#pragma once

#include "platform/Error.h"

namespace tavorn {

// A git command or a build step that failed; the message is git's own
// standard error, trimmed, or a sentence of ours. A failed git command also
// keeps its standard output, for the refusals git explains there.
class BuildError : public Error
{
public:
    explicit BuildError(QString message, QString output = {}) : Error(std::move(message)), m_output(std::move(output))
    { }

    const QString &output() const noexcept { return m_output; }

private:
    QString m_output;
};

} // namespace tavorn
