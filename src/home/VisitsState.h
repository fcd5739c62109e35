#pragma once

#include "app/Observed.h"
#include "home/VisitMark.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

namespace tavorn {

class AppState;

// Visit marks per product and the local notifications setting.
class VisitsState final : public QObject
{
    Q_OBJECT
public:
    using MarkByProduct = QHash<QUuid, VisitMark>;

    explicit VisitsState(AppState &state);

    TAVORN_OBSERVED(MarkByProduct, visitMarks, setVisitMarks);
    // Sources that delivered events once in this run: their first delivery
    // only records its events as known.
    TAVORN_STORED(QSet<QString>, primedSources, setPrimedSources);

    // Mirrored in the setting "notificationsEnabled" (true when unset or not
    // a boolean); every change is written back.
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    void setNotificationsEnabled(bool enabled);

Q_SIGNALS:
    void visitMarksChanged();
    void notificationsEnabledChanged();

private:
    AppState &m_state;
    bool m_notificationsEnabled;
};

} // namespace tavorn
