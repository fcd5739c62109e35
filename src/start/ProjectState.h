#pragma once

#include "app/Observed.h"
#include "start/ProjectStatus.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace tavorn {

class AppState;

// The selected product's local code folder: where it is, its git state, and
// the progress and failure of a clone or update. Git runs as child processes
// the event loop waits on; file reads run on another thread.
class ProjectState final : public QObject
{
    Q_OBJECT
public:
    // Asks the person for a folder, starting at the given one; nothing when
    // they cancel.
    using FolderChooser = std::function<std::optional<QString>(const std::optional<QString> &start)>;

    explicit ProjectState(AppState &state);

    TAVORN_OBSERVED(std::optional<ProjectStatus>, project, setProject);
    TAVORN_OBSERVED(std::optional<QString>, projectWorking, setProjectWorking);
    TAVORN_OBSERVED(std::optional<QString>, projectError, setProjectError);

    // ~/Tavorn, where clones and new projects go; made when first needed.
    static QString tavornProjectsFolder();
    // The selected product's remembered folder while something is there.
    std::optional<QString> projectFolder() const;

    // Signing out: nothing of the user's folder stays on screen.
    void forget();

    void chooseProjectFolder();
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // Shows the project folder in the file manager.
    void openProjectFolder() const;

    // Reads `project` again from the selected product's folder. A reading
    // that ends after the product or its folder changed is dropped.
    QCoro::Task<void> refreshProject();
    // Clones the selected product's repository into ~/Tavorn and makes it
    // the product's folder.
    QCoro::Task<void> cloneProject();
    // Brings in new commits from GitHub, fast-forward only.
    QCoro::Task<void> syncProject();

    // The git state and detected services of a folder: what refreshProject
    // stores.
    static QCoro::Task<ProjectStatus> readStatus(QString folder);
    // The services whose traces the folder's files show. Reads files only.
    static QSet<Service> detectServices(const QString &folder);

    // Runs a program (absolute path) and gives its standard output; throws
    // BuildError with its trimmed standard error ("falló" when that is not
    // text), ProcessStartError or TimeoutError.
    static QCoro::Task<QString> run(QString program, QStringList arguments,
                                    std::chrono::milliseconds timeLimit = std::chrono::minutes(10));
    // Where GitHub's command-line program may be, in order.
    static QStringList ghCandidates();

Q_SIGNALS:
    void projectChanged();
    void projectWorkingChanged();
    void projectErrorChanged();

private:
    AppState &m_state;
    FolderChooser m_chooseFolder;
};

} // namespace tavorn
