#pragma once

#include "model/PageSummary.h"
#include "sketches/Sketch.h"
#include "sketches/SketchComment.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// What the sketches tab of a spec shows for the version the person chose
// (the newest when none or one that is gone): the empty state, or the
// version picker, the toolbar's buttons, the canvas's HTML, the comments
// and the notes.
struct SpecSketchesTabModel
{
    // The spec's versions, newest first.
    QList<Sketch> versions;
    // The version shown; nothing when the spec has no sketch.
    std::optional<Sketch> current;
    // A sketch job, or the code download before it, runs (for any spec).
    bool working = false;
    // Any AI job runs: no new version and no choice may start.
    bool jobRunning = false;
    // The running job's step ("" without a job).
    QString step;

    // The empty state, while there is no version.
    QString emptyTitle;
    QString emptyDetail;

    // The picker's segments ("v3", "v2", …) and the one shown.
    QStringList segments;
    int currentIndex = -1;
    // The decision that chose the version shown, and its button's title.
    std::optional<PageSummary> decision;
    QString chosenTitle;
    // The new-version button: "Nueva versión", or "Aplicar los comentarios →
    // v<n+1>", prominent, once the version shown has comments.
    QString sketchTitle;
    bool sketchProminent = false;

    // The canvas's document; nothing while the version is being drawn.
    std::optional<QString> html;
    QList<SketchComment> comments;
    // The notes, "Sin notas." when there are none, and "v<n> · <when>".
    QString notes;
    QString versionLine;

    static constexpr QStringView sketchJobPrefix = u"Bocetar";

    static SpecSketchesTabModel of(const AppState &state, const QUuid &specID, const std::optional<QUuid> &selected);
    // "<code> v<n>.html", "Boceto" standing in for an empty code.
    static QString exportFileName(const QString &code, int version);

    friend bool operator==(const SpecSketchesTabModel &, const SpecSketchesTabModel &) = default;
};

} // namespace tavorn
