/*
 * Paints one choice as a button by hand, with no child widgets, so the whole rectangle is a single
 * target for the mouse. The constructor copies what it needs from the choice; afterwards only the
 * hover, pressed and enabled states change the look. Enter and leave events record the hover and
 * ask for a repaint, and paintEvent() lays the row out from both ends, giving the text whatever
 * width is left in between.
 */
#include "services/connections/ChoiceRow.h"

#include "ui/style/PointingHand.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// ConnectFlow.cpp works out its list's height with its own row height of 40, so the two values
// must change together.
constexpr int rowHeight = 40;
constexpr int padding = 10;
constexpr int rowIconSize = 22;
constexpr int spacing = 10;
const QString connectText = u"Conectar"_s;

} // namespace

ChoiceRow::ChoiceRow(Service service, const ConnectFlowChoice &choice, QWidget *parent)
    : QAbstractButton(parent),
      m_service(service),
      m_title(choice.title),
      m_subtitle(choice.subtitle),
      m_locked(choice.locked)
{
    // Neither a click nor Tab moves the focus here, so a text field keeps it when a row is
    // clicked.
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_title);
    pointingHand(this, true);
}

QSize ChoiceRow::sizeHint() const
{
    return {320, rowHeight};
}

QSize ChoiceRow::minimumSizeHint() const
{
    return {160, rowHeight};
}

void ChoiceRow::enterEvent(QEnterEvent *event)
{
    // Hover is recorded apart from the enabled state; painting combines the two, so a disabled row
    // shows no highlight.
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChoiceRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ChoiceRow::changeEvent(QEvent *event)
{
    // setEnabled() arrives here as an event, which keeps the hand cursor in step with whether the
    // row can be clicked.
    if (event->type() == QEvent::EnabledChange)
        pointingHand(this, isEnabled());
    QAbstractButton::changeEvent(event);
}

void ChoiceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The link style's feedback: faint when disabled, dimmer pressed than hovered.
    const bool hot = m_hovering && isEnabled();
    // The order decides: disabled wins over pressed, and pressed over hovered, since a pressed row
    // is normally hovered too.
    painter.setOpacity(!isEnabled() ? 0.45 : isDown() ? 0.6 : hot ? 0.78 : 1.0);

    // Half a pixel inwards puts the 1-wide border on pixel centres, so it is drawn sharp and not
    // cut at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    QColor fill = Theme::color(hot ? Theme::hover : Theme::raised);
    if (!hot)
        fill.setAlphaF(0.5);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(Theme::color(hot ? Theme::borderStrong : Theme::border), 1));
    painter.drawPath(shape);

    // The left edge of the text ends up at 10 + 22 + 10 = 42.
    double x = padding;
    ServiceIcon::paint(painter, QRectF(x, (height() - rowIconSize) / 2.0, rowIconSize, rowIconSize), m_service);
    x += rowIconSize + spacing;

    // Moves inwards from the right as each item is placed: in a row 320 wide it starts at 310,
    // then loses the width of "Conectar" and a gap, then the lock and its gap if there is one.
    double right = width() - padding;
    const QFont connectFont = Theme::font(12, QFont::Medium);
    const double connectWidth = QFontMetricsF(connectFont).horizontalAdvance(connectText);
    painter.setFont(connectFont);
    painter.setPen(Theme::color(hot ? Theme::accent : Theme::textFaint));
    painter.drawText(QRectF(right - connectWidth, 0, connectWidth, height()), Qt::AlignVCenter, connectText);
    right -= connectWidth + spacing;
    if (m_locked) {
        const double lock = Theme::s(10);
        Symbols::paint(painter, QRectF(right - lock, (height() - lock) / 2, lock, lock), u"lock.fill"_s,
                       Theme::color(Theme::textFaint));
        right -= lock + spacing;
    }

    // In a very narrow row the two sides can meet; the width then stops at zero instead of turning
    // negative.
    const double textWidth = std::max(0.0, right - x);
    const QFont titleFont = Theme::font(Theme::TextStyle::body);
    const QFontMetricsF titleMetrics(titleFont);
    const QFont subtitleFont = Theme::font(11);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // The two lines are centred as one block with a gap of 1 between them; without a subtitle the
    // title is centred alone.
    const double textHeight = titleMetrics.height() + (m_subtitle ? 1 + subtitleMetrics.height() : 0);
    double y = (height() - textHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(Theme::color(Theme::text));
    painter.drawText(QRectF(x, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    if (m_subtitle) {
        y += titleMetrics.height() + 1;
        painter.setFont(subtitleFont);
        painter.setPen(Theme::color(Theme::textFaint));
        painter.drawText(QRectF(x, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         subtitleMetrics.elidedText(*m_subtitle, Qt::ElideRight, textWidth));
    }
}

} // namespace tavorn
