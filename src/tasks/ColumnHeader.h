#pragma once

class QHBoxLayout;
class QString;
class QWidget;

namespace tavorn {

class ListText;

// The title row of a board column, shared by the sprint board and the
// board of phases: 26 points high, its icon, its title and the count of its
// cards ("columnCount"), then room; the column may add to the row's end.
struct ColumnHeader
{
    QWidget *row = nullptr;
    QHBoxLayout *layout = nullptr;
    ListText *count = nullptr;

    // `icon` becomes the row's child.
    static ColumnHeader make(QWidget *column, const QString &objectName, QWidget *icon, const QString &title);
};

} // namespace tavorn
