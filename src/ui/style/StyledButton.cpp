/*
 * Turns widget events into a state of enabled, hovering and pressed, asks the style for the look
 * of that state and paints it. The event handlers end in refreshState(), which keeps the look now
 * on screen as a starting point and may start the animation. Its ticks call applyLook(), which
 * hands the text colour, cursor and effect to Qt and asks for a repaint. Both applyLook() and
 * paintEvent() read currentLook(), so child widgets and the painted box stay in step during a
 * transition.
 */
#include "ui/style/StyledButton.h"

#include "ui/style/ButtonEffect.h"
#include "ui/style/PointingHand.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QEnterEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace tavorn {

namespace {

// Shared by labelSize() and paintEvent(): if the two differed, the label would sit off centre or
// be elided although it was given its full size.
constexpr int symbolGap = 6;

// The ease-out timing curve of the design's animations.
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

StyledButton::StyledButton(const ButtonStyle &style, const QString &text, QWidget *parent)
    : QAbstractButton(parent), m_style(style.clone())
{
    setText(text);
    setAttribute(Qt::WA_Hover);
    // Like the desktop's own buttons, a click does not take the keyboard
    // focus away from the text being edited.
    setFocusPolicy(Qt::NoFocus);
    // The animation carries a progress from 0 to 1 rather than a look; currentLook() uses it to
    // blend m_from with the target.
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(easeOut());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] { applyLook(); });
    // By the time this arrives the animation no longer counts as running, so currentLook() returns
    // the target itself instead of a blend.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { applyLook(); });
    const ButtonMetrics metrics = m_style->metrics();
    setSizePolicy(metrics.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  metrics.height > 0 ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // Seeds the state directly, so a button that starts out enabled does not register as a change
    // in refreshState().
    m_state.enabled = isEnabled();
    // Colours and font sizes come from the theme: follow its settings.
    followTheme(this, [this] { applyLook(); });
}

StyledButton::~StyledButton() = default;

void StyledButton::setButtonStyle(const ButtonStyle &style)
{
    m_style = style.clone();
    // m_from was taken from the previous style. Stopping makes currentLook() return the new
    // style's target at once.
    m_animation.stop();
    updateGeometry();
    applyLook();
}

void StyledButton::setSymbol(const QString &name)
{
    if (m_symbol == name)
        return;
    m_symbol = name;
    updateGeometry();
    update();
}

void StyledButton::setSymbolSize(double points)
{
    m_symbolSize = points;
    updateGeometry();
    update();
}

ButtonLook StyledButton::currentLook() const
{
    const ButtonLook target = m_style->look(m_state);
    if (!isAnimating())
        return target;
    return mix(m_from, target, m_animation.currentValue().toDouble());
}

bool StyledButton::event(QEvent *event)
{
    // A click handler may delete the button.
    const QPointer<StyledButton> alive(this);
    // The base class updates isDown() while it handles the event, so refreshState() has to come
    // after it. If the button is gone by then, no member may be touched.
    const bool handled = QAbstractButton::event(event);
    if (!alive)
        return handled;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    // Dragging off a held button and back changes isDown() without a new press or release, and
    // losing the focus can clear it as well.
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusOut:
        refreshState();
        break;
    default:
        break;
    }
    return handled;
}

void StyledButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    refreshState();
    QAbstractButton::enterEvent(event);
}

void StyledButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    refreshState();
    QAbstractButton::leaveEvent(event);
}

void StyledButton::changeEvent(QEvent *event)
{
    // The setPalette() call in applyLook() also arrives here, as a palette change. Reacting to the
    // enabled change alone keeps the two from calling each other.
    if (event->type() == QEvent::EnabledChange) {
        refreshState();
    }
    QAbstractButton::changeEvent(event);
}

void StyledButton::refreshState()
{
    const ButtonState next{isEnabled(), m_hovering, isDown()};
    if (next == m_state)
        return;
    int duration = 0;
    // A press or release takes precedence when the hover changes at the same time. If just the
    // enabled flag changed, the duration stays 0 and the new look appears at once.
    if (next.pressed != m_state.pressed)
        duration = m_style->pressAnimationMs();
    else if (next.hovering != m_state.hovering)
        duration = m_style->hoverAnimationMs();
    // This must come before the new state is stored and the animation stopped, because
    // currentLook() depends on both. A hover that is undone 40% of the way through then fades back
    // from that blend instead of jumping to the full hover look.
    m_from = currentLook();
    m_state = next;
    m_animation.stop();
    if (duration > 0) {
        m_animation.setDuration(duration);
        m_animation.start();
    }
    // Without an animation this call is what shows the new state; with one it applies the first
    // frame.
    applyLook();
}

void StyledButton::applyLook()
{
    const ButtonLook look = currentLook();
    const bool hand = m_style->showsPointingHand() && m_state.enabled;
    if (hand != m_handShown) {
        m_handShown = hand;
        pointingHand(this, hand);
    }
    // Runs on every animation tick, so the palette is replaced just when the colour differs.
    // Children without a colour of their own inherit it. An invalid foreground leaves the palette
    // alone.
    if (look.foreground.isValid() && palette().color(QPalette::WindowText) != look.foreground) {
        QPalette colours = palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            colours.setColor(role, look.foreground);
        setPalette(colours);
    }
    if (look.hasEffect() && !m_effect) {
        // Created the first time a look needs it, then kept and switched on or off below. The
        // widget takes ownership in setGraphicsEffect().
        m_effect = new ButtonEffect(this);
        setGraphicsEffect(m_effect);
    }
    if (m_effect) {
        m_effect->setLook(look);
        m_effect->setEnabled(look.hasEffect());
    }
    update();
}

QFont StyledButton::labelFont() const
{
    return m_style->metrics().font.value_or(font());
}

int StyledButton::symbolPixels() const
{
    if (m_symbol.isEmpty())
        return 0;
    if (m_symbolSize > 0)
        return Theme::s(m_symbolSize);
    const QFont label = labelFont();
    // pixelSize() is -1 for a font set in points; the line height stands in for it then.
    return label.pixelSize() > 0 ? label.pixelSize() : QFontMetrics(label).height();
}

QSize StyledButton::labelSize() const
{
    const QFontMetricsF metrics(labelFont());
    const int symbol = symbolPixels();
    // Rounded up so that the text fits the width asked for: a symbol of 13 and a text of 40.2 give
    // 13 + 6 + 41 = 60.
    const int textWidth = text().isEmpty() ? 0 : int(std::ceil(metrics.horizontalAdvance(text())));
    const int gap = (symbol > 0 && textWidth > 0) ? symbolGap : 0;
    const int textHeight = text().isEmpty() ? 0 : int(std::ceil(metrics.height()));
    return QSize(symbol + gap + textWidth, std::max(symbol, textHeight));
}

QSize StyledButton::sizeHint() const
{
    const ButtonMetrics metrics = m_style->metrics();
    QSize content = layout() ? layout()->sizeHint() : labelSize();
    int height = content.height();
    if (metrics.height > 0)
        height = metrics.height;
    // The minimum also applies over a fixed height from the style.
    height = std::max(height, metrics.minimumHeight);
    return QSize(content.width() + 2 * metrics.horizontalPadding, height);
}

QSize StyledButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    const int padding = 2 * m_style->metrics().horizontalPadding;
    // A button that fills its row may shrink to its padding; paintEvent() elides the text to what
    // is left.
    if (m_style->metrics().fillsWidth)
        return QSize(padding, hint.height());
    // Child widgets that wrap or elide narrow the button with them: a card
    // button beside another is never wider than its half of the row.
    if (layout())
        return QSize(layout()->minimumSize().width() + padding, hint.height());
    return hint;
}

void StyledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ButtonLook look = currentLook();
    const ButtonMetrics metrics = m_style->metrics();
    const QRectF box = rect();
    const double radius = metrics.cornerRadius;
    if (look.fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.fill);
        painter.drawRoundedRect(box, radius, radius);
    }
    if (look.border.alpha() > 0) {
        painter.setPen(QPen(look.border, 1));
        painter.setBrush(Qt::NoBrush);
        // A pen of width 1 is centred on its path, so insetting by half a pixel keeps the whole
        // stroke inside the widget. The radius shrinks by the same half to stay concentric with
        // the fill.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5),
                                std::max(0.0, radius - 0.5));
    }
    // With a layout the child widgets draw the content, and the button adds just the box behind
    // them.
    if (layout() || (text().isEmpty() && m_symbol.isEmpty()))
        return;

    const QColor foreground = look.foreground.isValid() ? look.foreground : palette().color(QPalette::WindowText);
    const QFont font = labelFont();
    const QFontMetricsF fontMetrics(font);
    const QSize label = labelSize();
    const int available = width() - 2 * metrics.horizontalPadding;
    // Labels start at the padding in a button that fills its width and are centred otherwise:
    // width 100, padding 10 and a label of 60 leave 20 spare, so x is 20.
    double x = metrics.fillsWidth ? metrics.horizontalPadding
                                  : metrics.horizontalPadding + std::max(0, available - label.width()) / 2.0;
    const int symbol = symbolPixels();
    if (symbol > 0) {
        Symbols::paint(painter, QRectF(x, (height() - symbol) / 2.0, symbol, symbol), m_symbol, foreground);
        x += symbol + (text().isEmpty() ? 0 : symbolGap);
    }
    if (!text().isEmpty()) {
        painter.setFont(font);
        painter.setPen(foreground);
        const double textWidth = std::max(0.0, width() - metrics.horizontalPadding - x);
        // The half pixel of tolerance keeps rounding from eliding a text that fits, and the extra
        // pixel in the drawing rectangle keeps it from being clipped.
        const bool fits = fontMetrics.horizontalAdvance(text()) <= textWidth + 0.5;
        const QString shown = fits ? text() : fontMetrics.elidedText(text(), Qt::ElideRight, textWidth);
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         shown);
    }
}

} // namespace tavorn
