#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

namespace tavorn {

// The actions of one kind whose flow is running, each under a key (a page,
// an insight; empty for an action that runs once at a time). A flow takes a
// Hold before its first co_await and keeps it in its frame to its end; a
// second press while it runs gets none and does nothing. Controls that start
// the action show it busy while isHeld() and redraw on changed().
class InFlight final : public QObject
{
    Q_OBJECT
public:
    // Releases its key when destroyed (also when the flow ends by throwing).
    class Hold
    {
    public:
        Hold(Hold &&other) noexcept : m_owner(std::move(other.m_owner)), m_key(std::move(other.m_key))
        {
            other.m_owner.clear();
        }
        Hold &operator=(Hold &&) = delete;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold()
        {
            if (m_owner)
                m_owner->release(m_key);
        }

    private:
        friend class InFlight;
        Hold(InFlight *owner, QString key) : m_owner(owner), m_key(std::move(key)) { }

        QPointer<InFlight> m_owner;
        QString m_key;
    };

    using QObject::QObject;

    // A hold on `key`, or nothing while another flow holds it.
    [[nodiscard]] std::optional<Hold> tryHold(const QString &key = {});
    bool isHeld(const QString &key = {}) const { return m_held.contains(key); }
    bool isAnyHeld() const { return !m_held.isEmpty(); }

Q_SIGNALS:
    // A key was taken or released.
    void changed();

private:
    void release(const QString &key);

    QSet<QString> m_held;
};

} // namespace tavorn
