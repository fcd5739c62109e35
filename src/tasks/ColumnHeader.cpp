/*
 * Builds a column's title row and hands back pointers to its parts, which Qt's parent chain owns;
 * the caller puts the row into its own layout and later writes the count.
 */
#include "tasks/ColumnHeader.h"

#include "pages/ListText.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

ColumnHeader ColumnHeader::make(QWidget *column, const QString &objectName, QWidget *icon, const QString &title)
{
    ColumnHeader header;
    header.row = new QWidget(column);
    header.row->setObjectName(objectName);
    header.row->setFixedHeight(26);
    header.layout = Box::row(header.row, 8, {6, 0, 0, 0});
    icon->setParent(header.row);
    header.layout->addWidget(icon);
    header.layout->addWidget(
        new ListText(title, {.size = 13, .weight = QFont::DemiBold, .color = Theme::text}, header.row));
    header.count = new ListText(u"0"_s, {.size = 12, .color = Theme::textFaint}, header.row);
    header.count->setObjectName(u"columnCount"_s);
    header.layout->addWidget(header.count);
    // The stretch keeps icon, title and count together at the left, so a widget the column adds
    // afterwards lands at the right end.
    header.layout->addStretch(1);
    return header;
}

} // namespace tavorn
