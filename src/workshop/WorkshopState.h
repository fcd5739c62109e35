#pragma once

#include "app/BackgroundTask.h"
#include "app/Observed.h"
#include "workshop/Workshop.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// Builds and workshop turns: the one build and the one turn that may run,
// and the workshop of each spec or requested change.
class WorkshopState final : public QObject
{
    Q_OBJECT
public:
    using WorkshopsBySpec = QHash<QUuid, Workshop>;

    explicit WorkshopState(AppState &state);

    TAVORN_OBSERVED_HANDLE(std::optional<BackgroundTask>, buildTask, setBuildTask);
    TAVORN_OBSERVED(WorkshopsBySpec, workshops, setWorkshops);
    TAVORN_OBSERVED(std::optional<QUuid>, workshopRunning, setWorkshopRunning);
    TAVORN_OBSERVED(QString, workshopStep, setWorkshopStep);
    TAVORN_OBSERVED_HANDLE(std::optional<BackgroundTask>, workshopTask, setWorkshopTask);

Q_SIGNALS:
    void buildTaskChanged();
    void workshopsChanged();
    void workshopRunningChanged();
    void workshopStepChanged();
    void workshopTaskChanged();

private:
    AppState &m_state;
};

} // namespace tavorn
