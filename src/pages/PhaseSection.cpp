/*
 * Shows where a spec stands among its phases and turns clicks into requests for another phase. A
 * status given to setStatus() becomes a PhaseSectionModel, and apply() copies that into the
 * widgets when it differs from the one shown last. Clicks on a capsule or on the next button
 * change no widget here: they go to AppState::setStatus(), and the block follows once its own
 * setStatus() is called with the new status. Theme changes and resizes come in by themselves, so
 * paintLabel() and fitRow() can run at times when apply() does not.
 */
#include "pages/PhaseSection.h"

#include "app/AppState.h"
#include "editor/EditorWidgets.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

PhaseCapsules::PhaseCapsules(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 5 + 2 * 6 = 17 points: the capsules are drawn in the middle 5, and the 6 above and below
    // only take clicks and tooltips.
    setFixedHeight(capsuleHeight + 2 * reach);
    setCursor(Qt::PointingHandCursor);
}

void PhaseCapsules::setCapsules(const QList<PhaseSectionModel::Capsule> &capsules)
{
    m_capsules = capsules;
    update();
}

// Both edges are rounded from the exact position instead of adding up rounded widths, so the error
// never accumulates and the last capsule ends at the row's edge. With six capsules in 120 points
// each is (120 - 15) / 6 = 17.5 wide: the first spans 0 to 18, the second 21 to 38, the last 103
// to 120. An index out of range gives an empty rectangle, which also keeps the division away from
// a count of zero.
QRect PhaseCapsules::capsuleRect(int index) const
{
    const int count = int(m_capsules.size());
    if (index < 0 || index >= count)
        return {};
    // The row's width shared by the capsules, 3 points apart.
    const double each = (width() - gap * (count - 1)) / double(count);
    const int left = int(std::round(index * (each + gap)));
    const int right = int(std::round(index * (each + gap) + each));
    return QRect(left, reach, right - left, capsuleHeight);
}

// Neighbours are 3 points apart and each reaches 6 further, so their areas overlap and the
// horizontal distance to the centre decides. In a row 120 wide the first two centres are at 8 and
// 29: a point at x = 19 lies in both areas, 11 from one and 10 from the other, and goes to the
// second.
int PhaseCapsules::capsuleAt(const QPoint &point) const
{
    int best = -1;
    int bestDistance = 0;
    for (int index = 0; index < m_capsules.size(); ++index) {
        const QRect area = capsuleRect(index).adjusted(-reach, -reach, reach, reach);
        if (!area.contains(point))
            continue;
        const int distance = std::abs(point.x() - capsuleRect(index).center().x());
        // The strict comparison gives a tie to the capsule further left.
        if (best < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

bool PhaseCapsules::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = capsuleAt(help->pos());
        // Between or beside the areas a tip still on screen is taken down, and ignoring the event
        // lets Qt offer it to the parent widget.
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), m_capsules[index].help, this, capsuleRect(index));
        }
        return true;
    }
    return QWidget::event(event);
}

void PhaseCapsules::mousePressEvent(QMouseEvent *event)
{
    const int index = capsuleAt(event->position().toPoint());
    // Other buttons and presses outside the areas go to the base class, which leaves them to the
    // parent. Past this check the index is valid for m_capsules.
    if (event->button() != Qt::LeftButton || index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    Q_EMIT chosen(m_capsules[index].phase);
}

void PhaseCapsules::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int index = 0; index < m_capsules.size(); ++index) {
        painter.setBrush(Theme::color(m_capsules[index].fill));
        // A radius of half the height makes the ends full half circles.
        const QRectF capsule(capsuleRect(index));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
}

// The research phase only gives m_model a valid value to start with. Nothing is shown from it by
// apply(), and m_shown stays empty, so the first setStatus() fills the widgets even when the
// status is research.
PhaseSection::PhaseSection(AppState &state, const QUuid &pageID, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_pageID(pageID),
      m_model(PhaseSectionModel::of(PageStatus::research)),
      m_capsules(new PhaseCapsules(this)),
      m_label(makeLabel(QString(), {13, Theme::text, QFont::DemiBold}, this)),
      m_next(new StyledButton(QuietButtonStyle(false), QString(), this)),
      m_role(new WrappedText(this)),
      m_exit(new WrappedText(this))
{
    auto *column = Box::column(this, Box::styleSpacing, {12, 12, 12, 12});
    // 10 points between rows; the capsules' click areas reach into that room.
    column->setSpacing(0);
    // Each spacer beside the capsules is 10 - 6 = 4 points, which with the 6 empty points inside
    // the capsule widget makes the visible distance 10 again.
    constexpr int rowSpacing = 10;
    column->addWidget(makeLabel(u"Fase"_s, {11, Theme::textFaint, QFont::DemiBold}, this));
    column->addSpacing(rowSpacing - PhaseCapsules::reach);
    column->addWidget(m_capsules);
    column->addSpacing(rowSpacing - PhaseCapsules::reach);

    m_row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row->setSpacing(6);
    m_row->addWidget(m_label, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_row->addStretch(1);
    m_next->setToolTip(u"Avanza de fase; Tavorn te dice si falta algo"_s);
    m_row->addWidget(m_next, 0, Qt::AlignLeft | Qt::AlignVCenter);
    column->addLayout(m_row);
    // Takes the column's width; a button that does not fit beside the
    // phase's name goes below it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addSpacing(rowSpacing);

    m_role->setColor(Theme::textMuted);
    m_exit->setColor(Theme::textFaint);
    followTheme(this, [this] {
        m_role->setTextFont(Theme::font(12));
        m_exit->setTextFont(Theme::font(12));
    });
    column->addWidget(m_role);
    m_exitGap = new QWidget(this);
    m_exitGap->setFixedHeight(rowSpacing);
    column->addWidget(m_exitGap);
    column->addWidget(m_exit);
    // The palette holds a resolved colour, so it has to be set again for a new theme as well as
    // for a new phase.
    followTheme(m_label, [this] { paintLabel(); });

    connect(m_capsules, &PhaseCapsules::chosen, this, [this](PageStatus phase) { m_state.setStatus(phase, m_pageID); });
    // The target is read from m_model at the time of the click, so this one connection stays right
    // through every later setStatus().
    connect(m_next, &StyledButton::clicked, this, [this] { m_state.setStatus(m_model.next, m_pageID); });
}

void PhaseSection::setStatus(PageStatus status)
{
    m_model = PhaseSectionModel::of(status);
    // The whole model is compared, and an empty m_shown equals no model. Repeating a status
    // therefore costs no relayout.
    if (m_shown == m_model)
        return;
    m_shown = m_model;
    apply();
}

// The label and the button get their text and visibility before fitRow(), which measures both.
void PhaseSection::apply()
{
    m_capsules->setCapsules(m_model.capsules);
    m_label->setText(m_model.label);
    paintLabel();
    m_next->setVisible(m_model.nextButton.has_value());
    m_next->setText(m_model.nextButton.value_or(QString()));
    m_role->setText(m_model.role);
    m_exit->setVisible(m_model.exit.has_value());
    // The gap goes away together with the exit text, otherwise a phase without criteria would end
    // in 10 empty points.
    m_exitGap->setVisible(m_model.exit.has_value());
    fitRow();
    m_exit->setText(m_model.exit.value_or(QString()));
}

// Chooses between one line and two from the widths the label and button ask for. A label of 80 and
// a button of 100 need 80 + 6 + 100 = 186: a section 200 wide with margins of 12 has room for 176
// and stacks them, one 220 wide has 196 and keeps them side by side.
void PhaseSection::fitRow()
{
    const int needed = m_label->sizeHint().width() + m_row->spacing() + m_next->sizeHint().width();
    const int room = contentsRect().width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the section's window is not shown yet.
    const auto direction = m_next->isHidden() || needed <= room ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Setting the direction invalidates the layout, so it is left alone when a resize does not
    // change the outcome.
    if (m_row->direction() != direction)
        m_row->setDirection(direction);
}

void PhaseSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitRow();
}

void PhaseSection::paintLabel()
{
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(m_model.labelColor));
    m_label->setPalette(palette);
}

void PhaseSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path; the inset of half a point keeps the whole border inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = Theme::color(Theme::raised);
    fill.setAlphaF(0.55f);
    painter.setBrush(fill);
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.drawRoundedRect(box, 8, 8);
}

} // namespace tavorn
