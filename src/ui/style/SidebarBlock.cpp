/*
 * Keeps the drawn rows in one content widget that is replaced whole, never edited. Theme changes
 * and post() both lead to refresh(), which asks the subclass for its face and then decides whether
 * rebuild() has to run.
 */
#include "ui/style/SidebarBlock.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tavorn {

SidebarBlock::SidebarBlock(bool compact, QWidget *parent)
    : QWidget(parent), m_compact(compact), m_refresh(this, [this] { refresh(); })
{
    Box::column(this, 0);
    followTheme(this, [this] {
        m_restyled = true;
        m_refresh.post();
    });
}

void SidebarBlock::refresh()
{
    m_refresh.done();
    // Called ahead of the test, not inside it: on a restyle the && would stop early and the rows
    // would be rebuilt from the old face.
    const bool changed = takeFace();
    if (m_drawn && !m_restyled && !changed)
        return;
    m_drawn = true;
    m_restyled = false;
    rebuild();
    rebuilt();
}

void SidebarBlock::rebuild()
{
    // The old rows go later: the click that showed a screen may still be
    // running inside one of them.
    if (m_content) {
        // deleteLater() leaves the old rows alive for now, so they are hidden at once.
        m_content->hide();
        m_content->deleteLater();
    }
    // Set before the build functions run, because rowsParent() hands it to them.
    m_content = new QWidget(this);
    auto *column = Box::column(m_content);
    if (hasRows()) {
        if (m_compact)
            buildCompact(column);
        else
            buildFull(column);
    }
    layout()->addWidget(m_content);
    update();
}

void SidebarBlock::paintEvent(QPaintEvent *)
{
    if (m_compact || !hasRows())
        return;
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), Theme::color(Theme::border));
}

} // namespace tavorn
