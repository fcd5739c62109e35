#pragma once

#include "platform/PostedCall.h"
#include "services/connections/ConnectServicesModel.h"

#include <QWidget>

class QVBoxLayout;

namespace tavorn {

class AppState;
class SquareServiceCard;

// The "Conectar servicio" screen: every service that can watch the
// selected product in production as a square card, linked ones marked
// "Conectado", the code folder's card and what Tavorn recommends
// connecting next. It connects nothing itself: a card opens its service's
// screen or its connection sheet.
class ConnectServicesView final : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectServicesView(AppState &state, QWidget *parent = nullptr);

    const ConnectServicesModel &shown() const { return m_shown; }

private:
    QWidget *makeHeader();
    QWidget *makeAdvice(const QList<ServiceAdvice> &advice);
    void refresh();

    AppState &m_state;
    PostedCall m_refresh;
    ConnectServicesModel m_shown;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QWidget *m_advice = nullptr;
    QList<SquareServiceCard *> m_cards;
};

} // namespace tavorn
