#pragma once

#include "app/Observed.h"
#include "start/ProjectStatus.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// The selected product's local code folder: its git state and the progress
// and failure of a clone or update.
class ProjectState final : public QObject
{
    Q_OBJECT
public:
    explicit ProjectState(AppState &state);

    TAVORN_OBSERVED(std::optional<ProjectStatus>, project, setProject);
    TAVORN_OBSERVED(std::optional<QString>, projectWorking, setProjectWorking);
    TAVORN_OBSERVED(std::optional<QString>, projectError, setProjectError);

Q_SIGNALS:
    void projectChanged();
    void projectWorkingChanged();
    void projectErrorChanged();

private:
    AppState &m_state;
};

} // namespace tavorn
