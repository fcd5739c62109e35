/*
 * Shows the 5-hour share as a small ring laid over a button of the same size. A change of reading
 * in AIState leads to showShare, which updates both the drawing and the tooltip. A press goes
 * through the drawing to the button and on to toggle, which closes the open popover or builds a
 * new one with the compact card.
 */
#include "ai/ClaudeUsageRing.h"

#include "ai/AIState.h"
#include "ai/ClaudeUsageLook.h"
#include "ai/ClaudeUsageView.h"
#include "app/AppState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/Popover.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The ring itself: a grey circle and, with a share, its arc from the top
// running clockwise.
class RingDrawing final : public QWidget
{
public:
    explicit RingDrawing(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(26, 26);
        // The drawing covers the button, so mouse events must pass through it for hover and clicks
        // to work.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setShare(std::optional<double> share)
    {
        m_share = share;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double line = 2.5;
        // The stroke is centred on its path, so the 14-point box is inset by half the line width:
        // an 11.5 circle plus a 2.5 line measures 14 across.
        const QRectF circle = QRectF(6, 6, 14, 14).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        painter.setPen(QPen(Theme::color(Theme::border), line));
        painter.drawEllipse(circle);
        if (!m_share)
            return;
        QPen arc(Theme::color(ClaudeUsageLook::fillColor(*m_share)), line);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Qt counts sixteenths of a degree, counter-clockwise from three o'clock.
        const int span = -qRound(ClaudeUsageLook::ringArc(*m_share) * 360 * 16);
        // Starts at twelve o'clock (90 × 16 = 1440). A share of 0.25 spans -1440, a quarter turn
        // clockwise.
        painter.drawArc(circle, 90 * 16, span);
    }

private:
    std::optional<double> m_share;
};

} // namespace

ClaudeUsageRing::ClaudeUsageRing(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"claudeUsageRing"_s);
    setFixedSize(26, 26);
    auto *layout = Box::row(this);
    m_button = new StyledButton(HoverButtonStyle(), QString(), this);
    m_button->setFixedSize(26, 26);
    m_button->setAccessibleName(u"Uso de tu plan de Claude"_s);
    layout->addWidget(m_button);
    // Not added to the layout: it stays at the parent's origin, where its fixed size matches the
    // button's.
    m_ring = new RingDrawing(this);
    connect(m_button, &StyledButton::clicked, this, &ClaudeUsageRing::toggle);
    connect(&state.ai(), &AIState::claudeUsageChanged, this, &ClaudeUsageRing::showShare);
    // The signal only reports later changes, so the current reading is shown once here.
    showShare();
}

ClaudeUsageRing::~ClaudeUsageRing()
{
    // The QPointer is null if the popover is already gone, and deleting null does nothing.
    delete m_popover;
}

bool ClaudeUsageRing::showing() const
{
    return m_popover && m_popover->isVisible();
}

void ClaudeUsageRing::showShare()
{
    const auto &usage = m_state.ai().claudeUsage();
    // The cast holds because the constructor makes m_ring as a RingDrawing and nothing else
    // assigns it.
    static_cast<RingDrawing *>(m_ring)->setShare(ClaudeUsageLook::ringShare(usage));
    m_button->setToolTip(ClaudeUsageLook::ringHelp(usage));
    m_ring->raise();
}

void ClaudeUsageRing::toggle()
{
    if (showing()) {
        m_popover->close();
        return;
    }
    // A popover that was closed may still exist; it is removed here so that the ring keeps at most
    // one.
    delete m_popover;
    m_popover = new Popover(360, 8, 0, this);
    m_popover->column()->addWidget(new ClaudeUsageView(m_state, true, m_popover));
    m_popover->present(this, Popover::Edge::trailing);
}

} // namespace tavorn
