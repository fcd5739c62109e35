#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace tavorn {

// Keeps one running Tavorn per user. The first process listens on a local
// socket in the user's private runtime folder; a later start hands its URLs
// (tavorn:// links) to it and exits. The listener accepts only peers of the
// same user.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    enum class Role { Primary, Secondary, Failed };

    // `name` tells instances of different builds apart ("tavorn",
    // "tavorn-pruebas").
    explicit SingleInstance(QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the primary instance, or hands `urls` to the running one.
    // Secondary means the caller should exit: the running instance has them.
    Role start(const QStringList &urls);

    QString socketPath() const;

    // Most bytes one peer may send; a larger message is dropped.
    static constexpr qint64 maxMessageBytes = 64 * 1024;

Q_SIGNALS:
    // In the primary: URLs another start handed over, and a request to come
    // to the front.
    void urlsReceived(const QStringList &urls);
    void activationRequested();

private:
    bool sendToPrimary(const QStringList &urls) const;
    bool listen();
    void accept();

    QString m_name;
    QLocalServer m_server;
};

} // namespace tavorn
