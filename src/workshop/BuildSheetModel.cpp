/*
 * Works out everything the build sheet displays from the state, the brief and the chosen folder,
 * without changing any of them. Each call builds a new model, so the sheet can call it after a
 * change and once more just before starting.
 */
#include "workshop/BuildSheetModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

BuildSheetModel BuildSheetModel::of(const AppState &state, const BuildBrief &brief,
                                    const std::optional<QString> &folder)
{
    BuildSheetModel model;
    const QList<PageSummary> pages = state.pages();
    for (const QUuid &id : brief.pages) {
        const auto page = std::ranges::find(pages, id, &PageSummary::id);
        // An id that is not among the state's pages gets no row, though it stays in the brief.
        if (page == pages.end())
            continue;
        const std::optional<QString> code = page->code();
        model.rows.append(Row{code ? *code + u" · "_s + page->title : page->title, QString()});
    }
    model.rows.append(Row{u"El encargo"_s, brief.task});
    model.rows.append(Row{u"Sistema de diseño y convenciones"_s, u"los saca del propio código"_s});

    model.folder = folder ? *folder : u"Elige la carpeta del repositorio"_s;
    model.chooseLabel = folder ? u"Cambiar…"_s : u"Elegir…"_s;
    model.branch = u"tavorn/"_s + brief.slug;
    // Both levels are optional; without the five-hour figure the plan stays unset and the sheet
    // hides its row.
    if (const auto &usage = state.ai().claudeUsage(); usage && usage->fiveHour)
        model.plan
            = QString::number(usage->fiveHour->percent()) + u" % de las 5 h · un trabajo así suele gastar bastante"_s;

    const auto &status = state.ai().claudeStatus();
    const bool signedIn = status && status->loggedIn;
    const auto &job = state.ai().pmJob();
    // A job that has finished does not block: only one still running does.
    model.canBuild = folder && signedIn && !(job && job->running);
    model.buildHelp
        = signedIn ? u"Empezar a construir"_s : u"Necesito Claude Code con tu sesión iniciada en este ordenador"_s;
    return model;
}

} // namespace tavorn
