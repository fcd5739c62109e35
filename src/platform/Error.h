#pragma once

#include <QString>

#include <exception>

namespace tavorn {

// Base of every error Tavorn throws across a module boundary. The message is
// the Spanish sentence a view may show as it stands.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The sentence to show for any exception: an Error's own message, or the
// text of what() for the others.
inline QString messageOf(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const Error *>(&error))
        return ours->message();
    return QString::fromUtf8(error.what());
}

// Raised when a wait or a call runs past its time limit.
class TimeoutError : public Error
{
public:
    using Error::Error;
};

} // namespace tavorn
