#pragma once

#include "services/connections/ConnectFormModel.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

class AppState;

// The Google Play service account as the form takes it: the chosen JSON
// key file handed to the connections, which check and store it.
class PlayAccountFormModel final : public ConnectFormModel
{
    Q_OBJECT
public:
    explicit PlayAccountFormModel(AppState &state, QObject *parent = nullptr);

    // The Google Play Android Developer API in Google Cloud's API library.
    static QUrl apiURL();
    // The service accounts of the Google Cloud project.
    static QUrl cloudURL();
    // The users and permissions of the Play Console developer account.
    static QUrl usersURL();

    // Connects with the file's bytes; a file that cannot be read changes
    // nothing. Never throws: a failure becomes error().
    QCoro::Task<void> connectFile(QString path);

private:
    AppState &m_state;
};

} // namespace tavorn
