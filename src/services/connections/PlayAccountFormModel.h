#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

class AppState;

// The Google Play service account as the form takes it: the chosen JSON
// key file handed to the connections, which check and store it.
class PlayAccountFormModel final : public QObject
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

    bool working() const { return m_working; }
    const std::optional<QString> &error() const { return m_error; }

    // Connects with the file's bytes; a file that cannot be read changes
    // nothing. Never throws: a failure becomes error().
    QCoro::Task<void> connectFile(QString path);

Q_SIGNALS:
    void changed();

private:
    AppState &m_state;
    bool m_working = false;
    std::optional<QString> m_error;
};

} // namespace tavorn
