/*
 * Draws a numbered step as a badge beside a column of title and content. FlowStep holds the two
 * flags, done and enabled; the badge keeps no copy and reads them back each time it paints, so a
 * change of flag has to be followed by an update of the badge. Done concerns the badge alone,
 * while enabled also recolours the title and shows or hides the content, so it goes through
 * restyle().
 */
#include "services/connections/FlowStep.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

class FlowStep::Badge final : public QWidget
{
public:
    Badge(int number, FlowStep *step) : QWidget(step), m_number(number), m_step(step) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool done = m_step->isDone();
        const bool enabled = m_step->isStepEnabled();
        // Done wins over enabled: a finished step that is disabled keeps its green badge and
        // check, though its title turns faint.
        painter.setBrush(Theme::color(done ? Theme::green : enabled ? Theme::selected : Theme::raised));
        painter.setPen(done ? QPen(Qt::NoPen) : QPen(Theme::color(Theme::borderStrong), 1));
        // Half a pixel in on each side keeps the one-pixel outline inside the 24-pixel badge, from
        // 0.5 to 23.5.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        if (done) {
            const double size = Theme::s(11);
            Symbols::paint(painter, QRectF((width() - size) / 2, (height() - size) / 2, size, size), u"checkmark"_s,
                           Theme::color(Theme::onAccent));
            return;
        }
        painter.setFont(Theme::font(12, QFont::DemiBold));
        painter.setPen(Theme::color(enabled ? Theme::text : Theme::textFaint));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    FlowStep *m_step;
};

FlowStep::FlowStep(int number, QWidget *content, QWidget *parent)
    : QWidget(parent), m_badge(new Badge(number, this)), m_content(content)
{
    auto *row = Box::row(this, 12);
    row->addWidget(m_badge, 0, Qt::AlignTop);
    auto *column = Box::column(nullptr, 10);
    m_title = new QLabel(this);
    m_title->setObjectName(u"stepTitle"_s);
    m_title->setTextFormat(Qt::PlainText);
    // The same height as the badge, so the two line up at the top of the row.
    m_title->setFixedHeight(24);
    column->addWidget(m_title);
    content->setParent(this);
    column->addWidget(content);
    // Room beyond what the step needs stays below it, so the title keeps
    // level with its badge.
    column->addStretch(1);
    row->addLayout(column, 1);
    followTheme(this, [this] { restyle(); });
}

QString FlowStep::title() const
{
    return m_title->text();
}

void FlowStep::setTitle(const QString &title)
{
    m_title->setText(title);
}

void FlowStep::setDone(bool done)
{
    if (done == m_done)
        return;
    m_done = done;
    m_badge->update();
}

void FlowStep::setStepEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restyle();
}

void FlowStep::restyle()
{
    m_title->setFont(Theme::font(14, QFont::DemiBold));
    setLabelColor(m_title, m_enabled ? Theme::textStrong : Theme::textFaint);
    m_content->setVisible(m_enabled);
    // The badge's colours depend on the theme and on m_enabled, and it watches neither itself.
    m_badge->update();
}

} // namespace tavorn
