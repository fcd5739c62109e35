#pragma once

#include "home/SinceItem.h"

#include <QDateTime>
#include <QList>
#include <QUuid>
#include <QWidget>

namespace tavorn {

class AppState;
class StyledButton;

// "Desde la última vez": the baseline's date, a close button that makes the
// present the baseline, and one chip per item leading where it says.
class SinceLastVisit final : public QWidget
{
    Q_OBJECT
public:
    SinceLastVisit(AppState &state, const QUuid &productID, const QDateTime &since, const QList<SinceItem> &items,
                   QWidget *parent = nullptr);

    StyledButton *closeButton() const { return m_close; }
    QList<StyledButton *> chips() const { return m_chips; }

    // Closing folds the card up over this time before the visit ends.
    static constexpr int closeMilliseconds = 180;

private:
    StyledButton *chip(AppState &state, const SinceItem &item, QWidget *parent);

    StyledButton *m_close;
    QList<StyledButton *> m_chips;
    bool m_closing = false;
};

} // namespace tavorn
