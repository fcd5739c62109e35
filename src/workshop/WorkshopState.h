#pragma once

#include "app/BackgroundTask.h"
#include "app/Observed.h"
#include "workshop/BuildBrief.h"
#include "workshop/Workshop.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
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

    // --- One-shot builds

    static const QString stoppedText;

    // Moves the brief's spec to build and starts the build in the
    // background: a worktree and branch of `repo`, then the person's Claude
    // Code writing, committing, pushing and opening a pull request there,
    // whose address is kept for the spec. Does nothing while a build runs.
    void startBuild(const BuildBrief &brief, const QString &repo);
    // Stops the running build at once: its job says so, its program ends;
    // what it did stays on its branch.
    void stopBuild();
    bool isBuilding() const { return buildTask().has_value(); }
    // The pull request the last build of the spec opened, when one did.
    std::optional<QUrl> buildPR(const QUuid &specID) const;

    // The prompt of a build; `specCode` is empty for a brief without a spec
    // or a spec without a number.
    static QString buildPrompt(const QString &productName, const QString &branch, const BuildBrief &brief,
                               const QString &specCode);
    // The first pull-request address on `host` (as "github.com") in a text,
    // exactly as written.
    static std::optional<QString> pullRequestAddress(const QString &text, const QString &host);

Q_SIGNALS:
    void buildTaskChanged();
    void workshopsChanged();
    void workshopRunningChanged();
    void workshopStepChanged();
    void workshopTaskChanged();
    // A build stored the pull request of this spec.
    void buildPRChanged(const QUuid &specID);

private:
    QCoro::Task<void> runBuild(quint64 number, BuildBrief brief, QString repo, CancellationToken cancellation);
    // Waits while another job holds the runner; false when the build was
    // stopped meanwhile.
    QCoro::Task<bool> waitForRunner(quint64 number, QString jobTitle, CancellationToken cancellation);
    // The build's visible record is now job `generation`, while build
    // `number` is still the current one.
    void followBuildJob(quint64 number, quint64 generation);
    void buildEnded(quint64 number);

    AppState &m_state;
    // Counts builds started, so that a stopped build's late end never
    // touches a newer one.
    quint64 m_buildNumber = 0;
    // The number of the current build's visible job, 0 for none.
    quint64 m_buildJob = 0;
};

} // namespace tavorn
