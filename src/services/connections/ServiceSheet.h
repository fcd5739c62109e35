#pragma once

#include "model/Service.h"

#include <QWidget>

namespace tavorn {

class AppState;

// The connection sheet of one service: its icon, name and purpose, the
// section that connects it, a note on what is read and where the
// credentials stay, and "Listo".
class ServiceSheet final : public QWidget
{
    Q_OBJECT
public:
    ServiceSheet(AppState &state, Service service, QWidget *parent = nullptr);

    Service service() const { return m_service; }
    static QString privacyNote(Service service);

private:
    Service m_service;
};

} // namespace tavorn
