#pragma once

#include "model/ColorPair.h"
#include "start/ProjectStatus.h"

#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// What the project folder card shows and enables for the selected product.
struct ProjectFolderCardModel
{
    // The spinner's text while a clone or sync runs.
    std::optional<QString> working;
    // The folder as shown ("~/Tavorn/app"); nothing without a folder.
    std::optional<QString> folder;
    // Only with a folder whose state has been read.
    std::optional<QString> statusLine;
    ColorPair statusColor;
    // "Bajar de GitHub" without a folder, "Sincronizar con GitHub" with one:
    // only for a product with a repository.
    bool showsClone = false;
    bool showsSync = false;
    bool actionsEnabled = true;
    QString cloneToolTip;
    std::optional<QString> error;

    friend bool operator==(const ProjectFolderCardModel &, const ProjectFolderCardModel &) = default;

    static ProjectFolderCardModel of(const AppState &state);
    // "Rama main · 2 cambios sin commit · 3 nuevos en GitHub".
    static QString statusLineOf(const ProjectStatus &status);
    // Accent while something waits in GitHub or in the folder.
    static ColorPair statusColorOf(const ProjectStatus &status);
    // The path with the home folder written "~/".
    static QString displayPath(const QString &path, const QString &home);
};

} // namespace tavorn
