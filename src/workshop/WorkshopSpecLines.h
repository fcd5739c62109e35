#pragma once

#include <QList>
#include <QString>

namespace tavorn {

// The workshop's left pane reads a spec as a column of lines: headings,
// tasks, bullets and plain text, without indentation.
namespace WorkshopSpecLines {

struct Line
{
    enum class Kind { heading, doneTask, openTask, bullet, plain };
    Kind kind = Kind::plain;
    // Headings and tasks show it as written; bullets and plain lines as
    // inline Markdown.
    QString text;
    // A heading of what was decided while building.
    bool accent = false;

    friend bool operator==(const Line &, const Line &) = default;
};

// The text's lines in order, without the blank ones.
QList<QString> lines(const QString &text);
Line specLine(const QString &line);

} // namespace WorkshopSpecLines

} // namespace tavorn
