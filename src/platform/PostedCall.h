#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace tavorn {

// Runs an action once on the next turn of the event loop, however often it
// is posted before then: many changes in one turn redraw a view once. A run
// made directly in between (the action calls done() first) drops the posted
// one. The action runs only while `context` lives.
class PostedCall
{
public:
    PostedCall(QObject *context, std::function<void()> action);

    void post();
    // Marks the posted run as no longer needed.
    void done() { m_posted = false; }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_action;
    bool m_posted = false;
};

} // namespace tavorn
