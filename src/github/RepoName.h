#pragma once

#include "platform/Error.h"

#include <QString>

namespace tavorn {

// A GitHub repository's full name ("owner/name") that is safe to put in a
// path or a command line: owner of letters, digits and "-" (not first),
// name of letters, digits, ".", "_" and "-", neither "." nor "..".
namespace RepoName {

bool isValid(const QString &fullName);

} // namespace RepoName

// A repository name that RepoName refuses.
class RepoNameError : public Error
{
public:
    explicit RepoNameError(const QString &fullName);
};

} // namespace tavorn
