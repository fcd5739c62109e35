/*
 * Recounts a page's open comments on each change signal and derives both the tool tip and the
 * visibility from that one number. The constructor runs the same refresh once, as the signal only
 * tells of later changes.
 */
#include "pm/PMCommentDot.h"

#include "app/AppState.h"
#include "pm/PMState.h"
#include "ui/style/Theme.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

PMCommentDot::PMCommentDot(AppState &state, const QUuid &pageID, QWidget *parent)
    : QWidget(parent), m_state(state), m_pageID(pageID)
{
    setObjectName(u"pmCommentDot"_s);
    setFixedSize(6, 6);
    connect(&state.pm(), &PMState::pmCommentsChanged, this, &PMCommentDot::refresh);
    refresh();
}

qsizetype PMCommentDot::count(const AppState &state, const QUuid &pageID)
{
    // A page without an entry yields an empty list, so its count is 0.
    return state.pm().pmComments().value(pageID).size();
}

QString PMCommentDot::help(qsizetype count)
{
    // Only 1 takes the singular; the caller asks for no text at 0.
    return count == 1 ? u"1 comentario de Tavorn"_s : u"%1 comentarios de Tavorn"_s.arg(count);
}

void PMCommentDot::refresh()
{
    const qsizetype n = count(m_state, m_pageID);
    setToolTip(n > 0 ? help(n) : QString());
    // Hidden, the row's layout gives it no room.
    setVisible(n > 0);
}

void PMCommentDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::accent));
    painter.drawEllipse(QRectF(rect()));
}

} // namespace tavorn
