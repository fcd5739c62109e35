/*
 * Turns the app's state into plain values a card can draw: texts, a colour and which actions are
 * offered. The git status goes through statusLineOf and statusColorOf, which depend on nothing but
 * their argument. Nothing is kept between calls, so the values have to be built again when the
 * state changes.
 */
#include "start/ProjectFolderCardModel.h"

#include "app/AppState.h"
#include "start/ProjectState.h"
#include "ui/style/Theme.h"

#include <QDir>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QString counted(int count, const QString &one, const QString &many)
{
    return u"%1 %2"_s.arg(count).arg(count == 1 ? one : many);
}

} // namespace

ProjectFolderCardModel ProjectFolderCardModel::of(const AppState &state)
{
    const ProjectState &project = state.project();
    ProjectFolderCardModel model;
    model.working = project.projectWorking();
    model.actionsEnabled = !model.working;
    model.error = project.projectError();
    const std::optional<Product> product = state.selectedProduct();
    // Lets the clone branch below dereference product and githubRepo without checking them again.
    const bool hasRepo = product && product->githubRepo;
    if (const std::optional<QString> folder = project.projectFolder()) {
        model.folder = displayPath(*folder, QDir::homePath());
        if (const std::optional<ProjectStatus> &status = project.project()) {
            model.statusLine = statusLineOf(*status);
            model.statusColor = statusColorOf(*status);
            model.showsSync = hasRepo && status->repository;
        }
    } else {
        model.showsClone = hasRepo;
        if (hasRepo)
            model.cloneToolTip = u"Clonar %1 en ~/Tavorn"_s.arg(*product->githubRepo);
    }
    return model;
}

QString ProjectFolderCardModel::statusLineOf(const ProjectStatus &status)
{
    if (!status.repository)
        return u"No es un repositorio git"_s;
    QStringList parts{u"Rama "_s + status.branch};
    if (status.uncommitted > 0)
        parts.append(counted(status.uncommitted, u"cambio sin commit"_s, u"cambios sin commit"_s));
    if (status.ahead > 0)
        parts.append(counted(status.ahead, u"commit por subir"_s, u"commits por subir"_s));
    if (status.behind > 0)
        parts.append(counted(status.behind, u"nuevo en GitHub"_s, u"nuevos en GitHub"_s));
    // Tested before the zero counts: without an upstream, readStatus does not count ahead and
    // behind, so zeros there must not read as up to date.
    if (!status.hasUpstream)
        parts.append(u"aún no comparada con GitHub"_s);
    else if (status.uncommitted == 0 && status.ahead == 0 && status.behind == 0)
        parts.append(u"al día con GitHub"_s);
    return parts.join(u" · "_s);
}

ColorPair ProjectFolderCardModel::statusColorOf(const ProjectStatus &status)
{
    return status.behind > 0 || status.uncommitted > 0 ? Theme::accent : Theme::textMuted;
}

QString ProjectFolderCardModel::displayPath(const QString &path, const QString &home)
{
    // The trailing slash keeps siblings out: with home /home/me, /home/me/Tavorn/app gives
    // ~/Tavorn/app, while /home/me2/app and /home/me itself come back whole.
    const QString prefix = QDir::cleanPath(home) + u'/';
    if (path.startsWith(prefix))
        return u"~/"_s + path.mid(prefix.size());
    return path;
}

} // namespace tavorn
