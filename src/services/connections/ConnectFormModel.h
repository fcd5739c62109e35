#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace tavorn {

// What the connect forms of the service sheets share: one attempt at a time
// checks and stores what was typed (`working()` while it runs), its failure
// becomes the sentence under the form (`error()`), and `changed()` follows
// every change.
class ConnectFormModel : public QObject
{
    Q_OBJECT
public:
    bool working() const { return m_working; }
    const std::optional<QString> &error() const { return m_error; }

Q_SIGNALS:
    void changed();

protected:
    using QObject::QObject;

    // Marks an attempt as running and clears the last error.
    void startAttempt();
    // Marks it ended with `failure` (nothing on success) as the error.
    void endAttempt(std::optional<QString> failure);
    // Shows an error outside an attempt; the caller signals the change.
    void setError(std::optional<QString> error) { m_error = std::move(error); }
    // Awaits the attempt's task: the sentence of its failure, or nothing.
    static QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> attempt);

private:
    bool m_working = false;
    std::optional<QString> m_error;
};

} // namespace tavorn
