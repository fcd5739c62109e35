/*
 * Sets up the scroll area, its content widget and the row layout for a board's columns, and leaves
 * filling them to the owner.
 */
#include "tasks/BoardRow.h"

#include "ui/style/BoxLayouts.h"

#include <QHBoxLayout>
#include <QScrollArea>

namespace tavorn {

BoardRow BoardRow::make(QWidget *owner, const QString &objectName)
{
    BoardRow row;
    row.scroll = new QScrollArea(owner);
    row.scroll->setObjectName(objectName);
    row.scroll->setFrameShape(QFrame::NoFrame);
    row.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content stretches to the view while the columns fit; once they need more width, the
    // horizontal bar appears.
    row.scroll->setWidgetResizable(true);
    row.scroll->viewport()->setAutoFillBackground(false);
    row.scroll->installEventFilter(owner);
    row.content = new QWidget(row.scroll);
    row.content->setAutoFillBackground(false);
    row.columns = Box::row(row.content, 10, {16, 16, 16, 16});
    row.columns->setAlignment(Qt::AlignLeft);
    return row;
}

} // namespace tavorn
