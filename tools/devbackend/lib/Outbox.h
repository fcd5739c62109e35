#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace tavorn::devbackend {

struct Mail
{
    QDateTime sentAt;
    QString to;
    QString subject;
    QString body;
    QString code; // the 6-digit code, when the mail has one
    QString link; // the sign-in or confirmation link, when the mail has one
};

// Mails the auth service "sends": kept in memory for tests and appended to a
// text file a person can read (<data>/outbox.txt).
class Outbox final
{
public:
    explicit Outbox(QString filePath) : m_filePath(std::move(filePath)) { }

    void send(Mail mail);
    const QList<Mail> &mails() const { return m_mails; }
    // The newest mail to this address, or nothing.
    const Mail *latestTo(const QString &address) const;
    const QString &filePath() const { return m_filePath; }

private:
    QString m_filePath;
    QList<Mail> m_mails;
};

} // namespace tavorn::devbackend
