#pragma once

#include "model/BuildBrief.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// What the build sheet shows of a brief and where it will run, and whether
// "Construir" may start it with the folder chosen.
struct BuildSheetModel
{
    struct Row
    {
        QString title;
        QString detail;
        friend bool operator==(const Row &, const Row &) = default;
    };

    // What Tavorn hands over: the brief's pages found among the product's,
    // the task, the design system.
    QList<Row> rows;
    // The chosen folder, or the request to choose one.
    QString folder;
    // "Elegir…" without a folder, "Cambiar…" with one.
    QString chooseLabel;
    QString branch;
    // The share of the 5-hour window of the Claude plan, when known.
    std::optional<QString> plan;
    bool canBuild = false;
    QString buildHelp;

    static BuildSheetModel of(const AppState &state, const BuildBrief &brief, const std::optional<QString> &folder);

    friend bool operator==(const BuildSheetModel &, const BuildSheetModel &) = default;
};

} // namespace tavorn
