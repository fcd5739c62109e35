#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace tavorn {

// Keeps one running Tavorn per user. The first process listens on a local
// socket in the user's private runtime folder; a later start hands its URLs
// (tavorn:// links) to it and exits. The listener accepts only peers of the
// same user.
//
// The message is the URLs, one a line; an empty one asks the running
// instance to come to the front. The sender closes its half of the
// connection and waits until the listener has read it and closes too.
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

    QString socketPath() const { return socketPath(m_name); }
    static QString socketPath(const QString &name);

    // Hands `urls` to the running instance named `name`, if there is one.
    // Needs no application object and loads nothing beyond Qt Core, so a
    // start that only passes a link on can do it before any set-up.
    static bool handOver(const QString &name, const QStringList &urls);

    // Most bytes one peer may send; a larger message is dropped.
    static constexpr qint64 maxMessageBytes = 64 * 1024;

Q_SIGNALS:
    // In the primary: URLs another start handed over, and a request to come
    // to the front.
    void urlsReceived(const QStringList &urls);
    void activationRequested();

private:
    bool listen();
    void accept();

    QString m_name;
    QLocalServer m_server;
};

} // namespace tavorn
