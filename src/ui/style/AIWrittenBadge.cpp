/*
 * Paints a sparkle symbol followed by one line of text, both in the accent colour. The size hint
 * is measured from the same font, symbol side and label that the painting uses, so a change to one
 * of these has to reach both methods.
 */
#include "ui/style/AIWrittenBadge.h"

#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int spacing = 4;

QFont labelFont()
{
    return Theme::font(11, QFont::Medium);
}

} // namespace

AIWrittenBadge::AIWrittenBadge(const QString &agent, bool compact, QWidget *parent)
    : QWidget(parent), m_agent(agent), m_compact(compact)
{
    // With both directions fixed, a layout keeps the badge at its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(help(agent));
    setAccessibleName(label(agent, compact));
    // The callback has nothing to reapply, because painting reads font and colour from Theme each
    // time.
    followTheme(this, [] {});
}

QString AIWrittenBadge::label(const QString &agent, bool compact)
{
    // Tested before compact, so this agent gives the same text in both forms.
    if (agent == u"Tavorn")
        return u"Escrito por Tavorn"_s;
    if (compact)
        return u"Escrito con IA"_s;
    return u"Escrito con IA · "_s + agent;
}

QString AIWrittenBadge::help(const QString &agent)
{
    return u"La ha escrito %1 y aún no la ha revisado nadie"_s.arg(agent);
}

QSize AIWrittenBadge::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int symbol = Theme::s(10);
    return QSize(symbol + spacing + metrics.horizontalAdvance(label(m_agent, m_compact)),
                 std::max(symbol, metrics.height()));
}

void AIWrittenBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Theme::color(Theme::accent);
    const int symbol = Theme::s(10);
    // Centred vertically: height 15 with a symbol of 10 starts at 2.5.
    Symbols::paint(painter, QRectF(0, (height() - symbol) / 2.0, symbol, symbol), u"sparkles", accent);
    painter.setFont(labelFont());
    painter.setPen(accent);
    painter.drawText(QRect(symbol + spacing, 0, width() - symbol - spacing, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     label(m_agent, m_compact));
}

} // namespace tavorn
