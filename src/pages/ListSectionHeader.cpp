/*
 * Builds a group heading as one row of icon, title and count, pushed left by a stretch, over a
 * painted background. Title and count are fixed at construction, so a changed group needs a new
 * heading.
 */
#include "pages/ListSectionHeader.h"

#include "pages/ListText.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tavorn {

ListSectionHeader::ListSectionHeader(const QString &title, int count, QWidget *icon, QWidget *parent)
    : QWidget(parent), m_title(title), m_count(count)
{
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = Box::row(this, 8, {20, 0, 20, 0});
    if (icon) {
        icon->setParent(this);
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    row->addWidget(new ListText(title, {.size = 13, .weight = QFont::Medium, .color = Theme::text}, this), 0,
                   Qt::AlignVCenter);
    row->addWidget(new ListText(QString::number(count), {.size = 13, .color = Theme::textFaint}, this), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
}

void ListSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The fill comes first: painted after the hairline, it would cover it, as rect() includes the
    // bottom pixel row.
    painter.fillRect(rect(), Theme::color(Theme::groupHeader));
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
}

} // namespace tavorn
