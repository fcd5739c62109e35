/*
 * Turns the app's state into what the view of one Figma file shows. of() looks the file up by key,
 * then fills in title, subtitle, loading flag and content from whatever has arrived so far. It
 * builds a fresh model on every call and changes no state. The remaining functions supply the
 * Spanish texts.
 */
#include "design/DesignFileModel.h"

#include "app/AppState.h"
#include "design/DesignState.h"
#include "platform/RelativeDate.h"
#include "services/connections/ConnectionsState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

DesignFileModel DesignFileModel::of(const AppState &state, const QString &fileKey)
{
    DesignFileModel model;
    const DesignState &design = state.design();
    const auto files = design.design();
    const auto found = files.constFind(fileKey);
    const std::optional<FigmaFile> file = found != files.cend() ? found->file : std::nullopt;
    if (found != files.cend())
        model.error = found->error;

    model.title = u"Figma"_s;
    if (file) {
        model.title = file->name;
    } else if (const std::optional<Product> product = state.selectedProduct()) {
        // Until the file itself is loaded, its name comes from the selected product's reference;
        // with no match the title stays "Figma".
        for (const FigmaFileRef &ref : product->figmaFiles) {
            if (ref.key == fileKey) {
                model.title = ref.name;
                break;
            }
        }
    }
    // A set file implies that found points at an entry, so reading lastVersionBy is valid only in
    // that branch.
    model.subtitle = file ? subtitleOf(*file, found->lastVersionBy, state.clock().now()) : u"Leyendo Figma…"_s;
    model.loading = design.designLoading().contains(fileKey);

    if (!state.connections().figmaLogin()) {
        model.content = Content::connect;
    } else if (model.error && !file) {
        // An error replaces the content only when no file is held; otherwise the grid stays and
        // model.error is still filled in.
        model.content = Content::error;
    } else if (file) {
        // The grid is set first, so a chosen frame that is no longer in the file falls back to it.
        model.content = Content::grid;
        if (const std::optional<QString> chosen = state.designFrame()) {
            for (const FigmaFrame &frame : file->frames()) {
                if (frame.id == *chosen) {
                    model.content = Content::frame;
                    model.frame = frame;
                    break;
                }
            }
        }
    }
    return model;
}

QString DesignFileModel::subtitleOf(const FigmaFile &file, const std::optional<QString> &by, const QDateTime &now)
{
    const qsizetype frames = file.frames().size();
    QString text = (frames == 1 ? u"1 marco"_s : u"%1 marcos"_s.arg(frames)) + u" · cambiado "_s
        + RelativeDate::format(file.lastModified, now);
    if (by)
        text += u" por "_s + *by;
    return text;
}

QString DesignFileModel::connectText()
{
    return u"Conecta tu cuenta de Figma en este ordenador para ver este archivo."_s;
}

QString DesignFileModel::cardHelp(const QString &frameName)
{
    return u"Ver «%1» en grande y sus comentarios"_s.arg(frameName);
}

QString DesignFileModel::countHelp(int count)
{
    return count == 1 ? u"1 comentario sin resolver"_s : u"%1 comentarios sin resolver"_s.arg(count);
}

} // namespace tavorn
