#pragma once

// How the tests of the service clients read a failure.

#include "BlockingWait.h"

#include <QCoroTask>
#include <QString>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// The message of the `Error` the task ends with, after "[unauthorized] "
// when the service refused the credential; "no error" when it succeeds. Any
// other exception goes on to the test.
template <typename Error, typename T> QString failureText(QCoro::Task<T> task)
{
    try {
        blockingWait(std::move(task));
    } catch (const Error &error) {
        return (error.isUnauthorized() ? u"[unauthorized] "_s : QString()) + error.message();
    }
    return u"no error"_s;
}

} // namespace tavorn::test
