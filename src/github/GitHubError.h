#pragma once

#include "platform/Error.h"

namespace tavorn {

// A failure of GitHub's making: a Spanish sentence for the user, or GitHub's
// refusal of the token (the caller then forgets it).
class GitHubError : public Error
{
public:
    // A failure told by its sentence.
    explicit GitHubError(QString text) : GitHubError(std::move(text), false) { }
    static GitHubError unauthorized();

    bool isUnauthorized() const { return m_unauthorized; }

private:
    GitHubError(QString text, bool unauthorized) : Error(std::move(text)), m_unauthorized(unauthorized) { }

    bool m_unauthorized;
};

} // namespace tavorn
