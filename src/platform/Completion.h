#pragma once

#include <QObject>

namespace tavorn {

// A one-shot "it is over" signal that coroutines can wait on; the shared
// pieces of SharedTask and waitFor use it.
class Completion final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool isDone() const { return m_done; }
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
};

} // namespace tavorn
