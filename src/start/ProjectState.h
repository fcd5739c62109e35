#pragma once

#include "app/Observed.h"
#include "model/PageSummary.h"
#include "model/Product.h"
#include "platform/InFlight.h"
#include "start/NewProductStep.h"
#include "start/ProductStart.h"
#include "start/ProjectStack.h"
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
// the progress and failure of a clone or update; the new-product path's rules
// and the creation of a new project from a stack. Git runs as child
// processes the event loop waits on; file reads run on another thread.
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
    // the product's folder, unless a folder was chosen for the product while
    // it ran: that later choice stays. A second call while one runs does
    // nothing.
    QCoro::Task<void> cloneProject();
    // Brings in new commits from GitHub, fast-forward only; nothing while a
    // clone or another update runs.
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
    // What keeps a creation's folder from being a made project (no commit,
    // not pushed to "origin"), as the job's error; nothing when it is made.
    static QCoro::Task<std::optional<QString>> whatCreationMissed(QString folder);
    // Where GitHub's command-line program may be, in order.
    static QStringList ghCandidates();
    // The gh a creation run by the Claude Code at `claudePath` would use: one
    // of ghCandidates() or one on that run's PATH; nothing when there is none.
    static std::optional<QString> findGh(const QString &claudePath);

    // --- The new-product path. The pages, research and folder read are the
    // selected product's; the repository and service links are `product`'s.

    // The steps already done, each by its own rule (a later one may be done
    // while an earlier one is not).
    QSet<NewProductStep> newProductDone(const Product &product) const;
    // The line under a step's title.
    QString newProductDetail(NewProductStep step, const Product &product) const;
    // The stack the selected product's spec texts and research questions ask
    // for, and why.
    StackRecommendation recommendedStack() const;
    // The selected product's specs, by number (unnumbered last), then
    // position, then title; or those of a given product.
    QList<PageSummary> specs() const;
    QList<PageSummary> specs(const QUuid &productID) const;

    // --- Starting a product

    // The names a product carries until it gets its own.
    static const QString unnamedIdea;
    static const QString unnamedProduct;
    // The slug a new product is created under, and the new slug of a product
    // that gets its name: the name's slug cut to 30 characters, "-" and 6
    // random hexadecimal digits; "producto-" and the digits when the cut slug
    // has 2 characters or fewer.
    static QString provisionalSlug(const QString &name);
    // Whether the product's name is still one of the two provisional names,
    // exactly as written.
    static bool isProvisionalName(const Product &product);
    // Gives the product its definitive name and a new slug, in the backend
    // and then in the store. Does nothing without client, store or product;
    // throws what the backend refused. Callers check the name is provisional.
    QCoro::Task<void> renameProvisional(QUuid productID, QString name);
    // Sets a product created by the new-product form going: documenting from
    // GitHub, the idea interview (or the AI settings while Claude Code is not
    // signed in), or the blank start that leaves the product manager out.
    void begin(ProductStart start, const Product &product);
    // Whether the product's home leads it along the new-product path: its
    // start flag is set, or it has no repository, no code folder here and no
    // launched spec.
    bool startsAsNewProduct(const Product &product) const;
    // The per-product settings the starts write.
    static QString startedKey(const QUuid &productID);
    static QString withoutPMKey(const QUuid &productID);

    // --- Creating a project

    static const QString createJobTitle;
    // Makes ~/Tavorn/<slug of name> ("-2", "-3"… while taken) with git on
    // main, records the choice as an accepted decision page and has Claude
    // Code build the base of the code and push it to a new private GitHub
    // repository, which is then linked to the product. Everything shows in
    // the visible job "Crear el proyecto". The folder becomes the product's
    // only once the job succeeded; while another job holds the runner
    // nothing is made, and a job the runner turns away leaves neither folder
    // nor decision page. Never throws.
    QCoro::Task<void> createProject(ProjectStack stack, QString name, QString why);
    // The folder and repository name for a typed name: its slug, "producto"
    // when it has none.
    static QString projectSlug(const QString &name);
    // Whether a slug can name a GitHub repository (and so a folder of ~/Tavorn).
    static bool isRepositorySlug(const QString &slug);
    static QString decisionTitle(const QString &productName, ProjectStack stack);
    static QString decisionContent(const QString &productName, ProjectStack stack, const QString &why);
    // The MVP specs as the prompt names them.
    static QString mvpList(const QList<PageSummary> &specs);
    static QString createPrompt(const QString &productName, ProjectStack stack, const QString &mvp,
                                const QString &slug);

Q_SIGNALS:
    void projectChanged();
    void projectWorkingChanged();
    void projectErrorChanged();

private:
    // After a creation's run succeeded: the folder becomes the product's and
    // its repository is linked only once its first commit is on GitHub.
    QCoro::Task<void> finishCreation(QString folder, QUuid productID, quint64 job);
    // Links the repository of the new project's "origin" remote to the
    // product and says so in job `job`, or says what is missing.
    QCoro::Task<void> linkRepository(QString folder, QUuid productID, quint64 job);

    AppState &m_state;
    FolderChooser m_chooseFolder;
    // The clone or update of the folder under way: one at a time.
    InFlight m_gitRuns;
};

} // namespace tavorn
