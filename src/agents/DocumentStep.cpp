/*
 * Lays out a numbered step as a marker on the left and a column with heading and content on the
 * right. The step holds the done and active flags and passes both to the marker, which paints
 * itself from its own copies. A change of done is animated in the marker; a change of active takes
 * effect at once and also dims and disables the whole step.
 */
#include "agents/DocumentStep.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace tavorn {

// Paints the round marker. The animation runs from 0 to 1 and serves as the opacity of the current
// look, while the previous look gets the remainder.
class DocumentStep::Marker final : public QWidget
{
public:
    Marker(int number, QWidget *parent) : QWidget(parent), m_number(number), m_change(this)
    {
        setFixedSize(26, 26);
        m_change.setStartValue(0.0);
        m_change.setEndValue(1.0);
        m_change.setDuration(changeMilliseconds);
        m_change.setEasingCurve(QEasingCurve::OutCubic);
        connect(&m_change, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    // Turning done, or back, crossfades the two looks.
    void set(bool done, bool active)
    {
        if (done != m_done) {
            m_wasDone = m_done;
            // start() does nothing on a running animation, so a change in the middle of a fade has
            // to stop it first to begin again from 0.
            m_change.stop();
            m_change.start();
        }
        m_done = done;
        m_active = active;
        update();
    }

    double change() const
    {
        // Outside a fade the value is 1 whatever the animation last held, so a marker that never
        // changed is painted in full.
        return m_change.state() == QAbstractAnimation::Running ? m_change.currentValue().toDouble() : 1.0;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double shown = change();
        // At 0.25, for example, the old look is painted at 0.75 and the new one over it at 0.25;
        // once settled only the current look is painted.
        if (shown < 1.0) {
            painter.setOpacity(1.0 - shown);
            paintLook(painter, m_wasDone);
        }
        painter.setOpacity(shown);
        paintLook(painter, m_done);
    }

private:
    void paintLook(QPainter &painter, bool done) const
    {
        // Reset on each call: during a fade the same painter comes here twice, and the number's
        // pen would otherwise outline the second circle.
        painter.setPen(Qt::NoPen);
        if (done) {
            painter.setBrush(Theme::color(Theme::green));
            painter.drawEllipse(rect());
            const int side = Theme::s(11);
            Symbols::paint(painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), u"checkmark",
                           Theme::color(Theme::onAccent));
            return;
        }
        QColor fill = Theme::color(m_active ? Theme::accent : Theme::raised);
        if (m_active)
            fill.setAlphaF(0.16f);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        painter.setPen(Theme::color(m_active ? Theme::accent : Theme::textFaint));
        painter.setFont(Theme::font(12, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

    int m_number;
    bool m_done = false;
    bool m_wasDone = false;
    bool m_active = true;
    QVariantAnimation m_change;
};

DocumentStep::DocumentStep(int number, const QString &title, QWidget *parent)
    : QWidget(parent), m_marker(new Marker(number, this))
{
    setAccessibleName(title);
    auto *row = Box::row(this, 14);
    row->addWidget(m_marker, 0, Qt::AlignTop);
    m_column = Box::column(nullptr, 12);
    auto *heading = themedLabel(title, 14, QFont::DemiBold, Theme::textStrong, this);
    heading->setObjectName(u"stepTitle"_s);
    // As high as the marker, so the title stays level with the number.
    heading->setFixedHeight(26);
    m_column->addWidget(heading);
    row->addLayout(m_column, 1);
}

// Pass a new widget or null, not the current content, which is scheduled for deletion here. Null
// leaves only the heading.
void DocumentStep::setContent(QWidget *content)
{
    if (m_content) {
        // Deletion waits for the event loop; hiding takes the old content out of the layout until
        // then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (content)
        m_column->addWidget(content);
}

void DocumentStep::setDone(bool done)
{
    if (done == m_done)
        return;
    m_done = done;
    m_marker->set(m_done, m_active);
}

double DocumentStep::markerChange() const
{
    return m_marker->change();
}

void DocumentStep::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_marker->set(m_done, m_active);
    // Dimmed and out of reach of the pointer and the keyboard. The effect is
    // there only while dimmed: a widget drawn through one is drawn from a
    // cached picture, which lags behind scrolling and layout changes.
    if (active) {
        setGraphicsEffect(nullptr);
    } else {
        auto *dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.45);
        // The widget takes ownership of the effect, and setting null above deletes it.
        setGraphicsEffect(dim);
    }
    setEnabled(active);
}

} // namespace tavorn
