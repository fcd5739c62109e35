#pragma once

#include "pm/PMInsight.h"

#include <QPoint>
#include <QWidget>

#include <optional>

namespace tavorn {

// A raised rounded card of one insight that drags as "aviso:<id>" and
// tells its whole reason as a tool tip.
class InboxEntry : public QWidget
{
    Q_OBJECT
public:
    InboxEntry(const PMInsight &insight, QWidget *parent);

    const PMInsight &insight() const { return m_insight; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    PMInsight m_insight;
    std::optional<QPoint> m_pressedAt;
};

} // namespace tavorn
