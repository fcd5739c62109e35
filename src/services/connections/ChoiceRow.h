#pragma once

#include "model/Service.h"
#include "services/connections/ConnectFlowChoice.h"

#include <QAbstractButton>

namespace tavorn {

// One clickable row of the connection flow's list: the service's icon, the
// item's title and optional subtitle (one line each), a lock for a private
// item and "Conectar". The whole rectangle takes clicks and hover; a
// disabled row is drawn faint and ignores clicks.
class ChoiceRow final : public QAbstractButton
{
    Q_OBJECT
public:
    ChoiceRow(Service service, const ConnectFlowChoice &choice, QWidget *parent = nullptr);

    bool isHovering() const { return m_hovering; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Service m_service;
    QString m_title;
    std::optional<QString> m_subtitle;
    bool m_locked;
    bool m_hovering = false;
};

} // namespace tavorn
