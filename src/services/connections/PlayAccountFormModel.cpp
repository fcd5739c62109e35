/*
 * Turns a chosen key file into one connection attempt: read the bytes under a size limit, start
 * the attempt, await connectPlay, then end the attempt with its failure or with none. The static
 * functions give the fixed pages that the form's steps open.
 */
#include "services/connections/PlayAccountFormModel.h"

#include "app/AppState.h"
#include "platform/SmallFile.h"
#include "services/connections/ConnectionsState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A service account's key file is a few kilobytes.
constexpr qint64 largestKeyFile = 1024 * 1024;

} // namespace

PlayAccountFormModel::PlayAccountFormModel(AppState &state, QObject *parent) : ConnectFormModel(parent), m_state(state)
{ }

QUrl PlayAccountFormModel::apiURL()
{
    return QUrl(u"https://console.cloud.google.com/apis/library/androidpublisher.googleapis.com"_s);
}

QUrl PlayAccountFormModel::cloudURL()
{
    return QUrl(u"https://console.cloud.google.com/iam-admin/serviceaccounts"_s);
}

QUrl PlayAccountFormModel::usersURL()
{
    return QUrl(u"https://play.google.com/console/developers/users-and-permissions"_s);
}

// The path is taken by value so that the coroutine owns it, whatever happens to the caller's
// string.
QCoro::Task<void> PlayAccountFormModel::connectFile(QString path)
{
    const std::optional<QByteArray> bytes = readSmallFile(path, largestKeyFile);
    if (!bytes)
        co_return;
    // The model can be destroyed while the connection is awaited. The guarded pointer then turns
    // null and endAttempt is skipped.
    QPointer self(this);
    startAttempt();
    const std::optional<QString> failure = co_await failureOf(m_state.connections().connectPlay(*bytes));
    if (self)
        endAttempt(failure);
}

} // namespace tavorn
