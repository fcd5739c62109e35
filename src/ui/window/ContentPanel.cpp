#include "ui/window/ContentPanel.h"

#include "app/AppState.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QKeySequence>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int radius = 10;

// The rounded `outline` as it passes through `part`: its sides far from the
// part come in to just outside it, with their corners, so nothing of them
// reaches the part, and the sides and corners in the part are the same.
QRectF outlineNear(const QRectF &outline, const QRect &part)
{
    // A moved corner's curve, with its smoothing, stays outside the part, and
    // the shape keeps room for whole corners: a rectangle shorter than two
    // radii would have its corners drawn flatter.
    const int margin = 2 * radius + 3;
    QRectF near = outline;
    if (near.left() < part.left() - margin)
        near.setLeft(part.left() - margin + 0.5);
    if (near.top() < part.top() - margin)
        near.setTop(part.top() - margin + 0.5);
    if (near.right() > part.right() + 1 + margin)
        near.setRight(part.right() + 1 + margin - 0.5);
    if (near.bottom() > part.bottom() + 1 + margin)
        near.setBottom(part.bottom() + 1 + margin - 0.5);
    return near;
}

QString toggleKeys()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S).toString(QKeySequence::NativeText);
}

} // namespace

QString ContentPanel::toggleTooltip(SidebarMode mode)
{
    if (mode == SidebarMode::hidden)
        return u"Mostrar la barra lateral (%1)"_s.arg(toggleKeys());
    return u"Ocultar la barra lateral (%1). Arrastra su borde para estrecharla hasta dejar solo iconos."_s.arg(
        toggleKeys());
}

QString ContentPanel::toggleAccessibleName(SidebarMode mode)
{
    return mode == SidebarMode::hidden ? u"Mostrar la barra lateral"_s : u"Ocultar la barra lateral"_s;
}

ContentPanel::ContentPanel(AppState &state, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_layout(new QVBoxLayout(this)),
      m_toggle(new StyledButton(HoverButtonStyle(), {}, this))
{
    // Inside the 1-point border.
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);

    m_toggle->setSymbol(u"sidebar.left"_s);
    m_toggle->setSymbolSize(13);
    m_toggle->setFixedSize(28, 22);
    followTheme(m_toggle, [this] {
        QPalette palette = m_toggle->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textMuted));
        m_toggle->setPalette(palette);
    });
    connect(m_toggle, &QAbstractButton::clicked, this, &ContentPanel::toggleRequested);
    setSidebarMode(SidebarMode::full);
    m_toggle->move(10, (46 - m_toggle->height()) / 2);

    connect(&state, &AppState::selectedPageIDChanged, this, &ContentPanel::refresh);
    connect(&state, &AppState::screenChanged, this, &ContentPanel::refresh);
    connect(&state, &AppState::storePageListChanged, this, &ContentPanel::refreshPadding);
    connect(&state, &AppState::selectedProductIDChanged, this, &ContentPanel::refreshPadding);
    refresh();
}

void ContentPanel::setSidebarMode(SidebarMode mode)
{
    m_toggle->setToolTip(toggleTooltip(mode));
    m_toggle->setAccessibleName(toggleAccessibleName(mode));
}

int ContentPanel::topPadding() const
{
    if (m_shown.pageID || screenHasHeader(m_shown.screen, !m_state.pages().isEmpty()))
        return 0;
    return 30;
}

void ContentPanel::refresh()
{
    const PanelContent next{m_state.selectedPageID(), m_state.screen()};
    if (m_content && PanelContent::sameView(m_shown, next)) {
        m_shown = next;
        refreshPadding();
        return;
    }
    m_shown = next;
    if (m_content) {
        // Later: the event that changed the screen may still be running in
        // one of the old screen's widgets.
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = next.pageID ? makePageEditor(m_state, *next.pageID, this)
                            : screenView(next.screen.type()).make(m_state, next.screen, this);
    m_layout->addWidget(m_content);
    refreshPadding();
    m_toggle->raise();
}

void ContentPanel::refreshPadding()
{
    m_layout->setContentsMargins(1, 1 + topPadding(), 1, 1);
}

QRegion ContentPanel::edges() const
{
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    QRegion edges = QRegion(rect()) - QRegion(inner);
    const int corner = radius + 2;
    for (const QPoint &at : {rect().topLeft(), QPoint(width() - corner, 0), QPoint(0, height() - corner),
                             QPoint(width() - corner, height() - corner)})
        edges += QRect(at, QSize(corner, corner));
    return edges;
}

QRegion ContentPanel::flatInside() const
{
    return QRegion(rect()) - edges();
}

void ContentPanel::paintEvent(QPaintEvent *event)
{
    // Inside the border and away from the rounded corners the panel is its
    // fill alone: a plain fill there, and the shape, whose outline costs far
    // more, only where the border or a corner is painted again (a scroll bar
    // beside a corner, a row under the header, not the whole panel).
    const QRegion edges = this->edges();
    const QRegion plain = event->region() - edges;
    const QRegion shaped = event->region() & edges;
    QPainter painter(this);
    const QColor fill = Theme::color(Theme::panel);
    for (const QRect &part : plain)
        painter.fillRect(part, fill);
    if (shaped.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.setBrush(fill);
    // The shape is drawn near each part alone: the whole panel's outline,
    // even clipped to a few pixels beside a corner, costs as much to draw as
    // all of it.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    for (const QRect &part : shaped) {
        painter.setClipRect(part);
        painter.drawRoundedRect(outlineNear(outline, part), radius, radius);
    }
}

void ContentPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 10 points in from the leading edge, centred in a 46-point band.
    m_toggle->move(10, (46 - m_toggle->height()) / 2);
    m_toggle->raise();
}

} // namespace tavorn
