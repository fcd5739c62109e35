#pragma once

#include <QWidget>

class QLabel;

namespace tavorn {

// One numbered step of the connection flow: a round badge (green with a
// check when done, the step's number otherwise) beside the step's title and,
// only while the step is enabled, its content.
class FlowStep final : public QWidget
{
    Q_OBJECT
public:
    FlowStep(int number, QWidget *content, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setDone(bool done);
    void setStepEnabled(bool enabled);
    bool isDone() const { return m_done; }
    bool isStepEnabled() const { return m_enabled; }
    QString title() const;

private:
    void restyle();

    class Badge;
    Badge *m_badge;
    QLabel *m_title;
    QWidget *m_content;
    bool m_done = false;
    bool m_enabled = true;
};

} // namespace tavorn
