#pragma once

#include "ui/style/Theme.h"
#include "workshop/Workshop.h"
#include "workshop/WorkshopChange.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// How the changes pane reads a branch's files and one file's unified diff.
namespace WorkshopDiffLines {

// "CAMBIOS", "CAMBIOS · 1 archivo", "CAMBIOS · 3 archivos".
QString header(qsizetype count);
// "Ver el cambio de <file>".
QString rowHelp(const QString &file);

struct Line
{
    // A single space for an empty line, so it keeps its height.
    QString text;
    ColorPair color;
    // Added and removed lines sit on a tint of their colour.
    bool tinted = false;

    friend bool operator==(const Line &, const Line &) = default;
};

// One line of a diff, or nothing for git's header lines.
std::optional<Line> line(const QString &text);
// The lines that show, in order: the text cut at every line feed, empty
// lines kept, headers dropped.
QList<Line> lines(const QString &diff);

} // namespace WorkshopDiffLines

} // namespace tavorn
