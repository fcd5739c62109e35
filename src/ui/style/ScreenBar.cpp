/*
 * Lays out a fixed-height bar in one row and paints a line along its bottom edge. The title's text
 * lives only in the label, which title() and setTitle() read and write, while its font and colour
 * are set in a theme callback.
 */
#include "ui/style/ScreenBar.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tavorn {

ScreenBar::ScreenBar(const QString &title, QWidget *icon, QWidget *actions, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title, this))
{
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = Box::row(this, 10, {44, 0, 16, 0});
    if (icon)
        row->addWidget(icon, 0, Qt::AlignVCenter);
    // Plain text keeps a title that contains markup characters from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(false);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and pushes the actions to the far end.
    row->addStretch(1);
    if (actions)
        row->addWidget(actions, 0, Qt::AlignVCenter);
    followTheme(m_title, [this] {
        m_title->setFont(Theme::font(13, QFont::DemiBold));
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textStrong));
        m_title->setPalette(palette);
    });
}

QString ScreenBar::title() const
{
    return m_title->text();
}

void ScreenBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

void ScreenBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
}

} // namespace tavorn
