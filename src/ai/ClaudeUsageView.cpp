/*
 * Draws the usage card: a fixed header with the update button, and below it a section that is
 * rebuilt from AIState whenever the reading or the sign-in status changes. Pressing the button
 * starts a state task that asks AIState for a new reading; the spinner takes the button's place
 * until it ends. The answer may carry a note, which is kept in m_note and shown under the bars.
 * Colours, bar widths and percentages come from ClaudeUsageLook, so the card and the ring agree.
 */
#include "ai/ClaudeUsageView.h"

#include "ai/AIState.h"
#include "ai/ClaudeUsageLook.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "platform/Clock.h"
#include "platform/RelativeDate.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/RaisedBlock.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A window's share as a 6-point capsule track with its coloured fill.
class UsageTrack final : public QWidget
{
public:
    UsageTrack(double used, QWidget *parent) : QWidget(parent), m_used(used)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        // Half the height, 3 on the 6-point track, makes the ends half circles.
        const double radius = track.height() / 2;
        painter.setBrush(Theme::color(Theme::border));
        painter.drawRoundedRect(track, radius, radius);
        painter.setBrush(Theme::color(ClaudeUsageLook::fillColor(m_used)));
        QRectF fill = track;
        // Only the width changes, so the fill keeps the track's left edge and height. Its minimum
        // width leaves a mark even at a share of 0.
        fill.setWidth(ClaudeUsageLook::barFill(m_used, track.width()));
        painter.drawRoundedRect(fill, radius, radius);
    }

private:
    double m_used;
};

// Builds one row of title, reset time and percentage above its track. Every widget is a child of
// the returned one, so deleting that removes the whole bar.
QWidget *bar(const QString &title, const ClaudeUsage::Window &window, const QDateTime &now, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(u"usageBar"_s);
    auto *column = Box::column(bar, 5);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(makeLabel(title, {0, Theme::textBody}, bar));
    row->addStretch(1);
    row->addWidget(
        makeLabel(u"Se restablece "_s + RelativeDate::format(window.resetsAt, now), {12, Theme::textFaint}, bar));
    auto *percent = makeLabel(ClaudeUsageLook::percentText(window),
                              {12, ClaudeUsageLook::percentColor(window.used), QFont::Medium}, bar);
    percent->setObjectName(u"usagePercent"_s);
    row->addWidget(percent);
    column->addLayout(row);
    column->addWidget(new UsageTrack(window.used, bar));
    return bar;
}

// view and done are taken by value, so the coroutine's frame holds them while it waits. The
// QPointer is what tells afterwards whether the card still exists.
QCoro::Task<void> refreshUsage(AppState &state, QPointer<ClaudeUsageView> view,
                               std::function<void(std::optional<QString>)> done)
{
    std::optional<QString> note = co_await state.ai().refreshClaudeUsage();
    // done captures the bare view pointer, so it may run only while the view is alive. If the card
    // was closed during the check, the note is dropped.
    if (view)
        done(std::move(note));
}

} // namespace

ClaudeUsageView::ClaudeUsageView(AppState &state, bool compact, QWidget *parent)
    : QWidget(parent), m_state(state), m_compact(compact)
{
    setObjectName(u"claudeUsageView"_s);
    const int padding = compact ? 12 : 16;
    // The compact card in the popover uses tighter padding and spacing than the full one.
    m_column = Box::column(this, compact ? 8 : 12, {padding, padding, padding, padding});

    auto *header = new QHBoxLayout;
    // The title wraps before it would run under the button.
    QLabel *title = makeLabel(u"Límites de uso de tu plan de Claude"_s,
                              {compact ? 12.0 : 13.0, Theme::textStrong, QFont::DemiBold}, this);
    title->setObjectName(u"usageTitle"_s);
    title->setWordWrap(true);
    header->addWidget(title, 1);
    m_spinner = new Spinner(14, this);
    // The spinner and the button share the header's end, and setChecking shows one of them at a
    // time.
    m_spinner->hide();
    header->addWidget(m_spinner);
    m_update = new StyledButton(LinkButtonStyle(), u"Actualizar"_s, this);
    m_update->setObjectName(u"usageUpdate"_s);
    m_update->setToolTip(u"Preguntar a Claude Code ahora (gasta casi nada)"_s);
    connect(m_update, &StyledButton::clicked, this, &ClaudeUsageView::refresh);
    header->addWidget(m_update);
    m_column->addLayout(header);

    connect(&state.ai(), &AIState::claudeUsageChanged, this, &ClaudeUsageView::showReading);
    // The status matters as well as the reading: without a reading, it decides which explanation
    // is shown.
    connect(&state.ai(), &AIState::claudeStatusChanged, this, &ClaudeUsageView::showReading);
    showReading();
}

void ClaudeUsageView::refresh()
{
    // A second call while a check is running is ignored, so one card never has two checks under
    // way.
    if (m_checking)
        return;
    setChecking(true);
    startStateTask(m_state, refreshUsage(m_state, this, [this](std::optional<QString> note) {
                       // The note is stored before showReading because the rebuild reads it. A
                       // check that ends without a note clears the one from the check before.
                       setChecking(false);
                       m_note = std::move(note);
                       showReading();
                   }));
}

void ClaudeUsageView::setChecking(bool checking)
{
    m_checking = checking;
    m_spinner->setVisible(checking);
    m_update->setVisible(!checking);
}

void ClaudeUsageView::showReading()
{
    // The section is replaced as a whole instead of being updated. Deleting it also deletes its
    // labels and bars and takes it out of the layout, while the header lies outside it and keeps
    // its state.
    delete m_reading;
    m_reading = new QWidget(this);
    // Takes the card's own spacing, so the rebuilt rows are spaced like the rest.
    auto *column = Box::column(m_reading, m_column->spacing());
    const auto &usage = m_state.ai().claudeUsage();
    const auto &status = m_state.ai().claudeStatus();
    if (!usage) {
        // A sign-in that sends no readings never will: no promise of one.
        const bool never = status && status->loggedIn && !AIState::sendsUsage(*status);
        // Needs a known, signed-in status. While the status is unknown or signed out, the text
        // that invites an update is used.
        auto *unknown
            = makeLabel(never ? AIState::noUsageReadings
                              : u"Aún no lo sé: lo sabré la próxima vez que Tavorn trabaje, o pulsa «Actualizar»."_s,
                        {12, Theme::textFaint}, m_reading);
        unknown->setObjectName(u"usageUnknown"_s);
        unknown->setWordWrap(true);
        column->addWidget(unknown);
    } else {
        // One time serves both bars and the "Leído" line, so their relative dates are measured
        // from the same moment.
        const QDateTime now = m_state.clock().now();
        // Either window can be missing, and then its bar is left out while the other still shows.
        if (usage->fiveHour)
            column->addWidget(bar(u"Límite de 5 horas"_s, *usage->fiveHour, now, m_reading));
        if (usage->week)
            column->addWidget(bar(u"Semanal · todos los modelos"_s, *usage->week, now, m_reading));
        auto *read = makeLabel(u"Leído "_s + RelativeDate::format(usage->checkedAt, now)
                                   + u". Se actualiza solo cada vez que Tavorn trabaja."_s,
                               LabelLook::caption(), m_reading);
        read->setObjectName(u"usageRead"_s);
        read->setWordWrap(true);
        column->addWidget(read);
    }
    // Without a reading, a note equal to noUsageReadings is left out, since the block above has
    // that text for the same case. With a reading on show, the same note does appear.
    if (m_note && !(!usage && *m_note == AIState::noUsageReadings)) {
        QLabel *note = makeLabel(*m_note, {11, Theme::accent}, m_reading);
        note->setObjectName(u"usageNote"_s);
        note->setWordWrap(true);
        column->addWidget(note);
    }
    // The new section goes in at the end, which keeps it below the header after every rebuild.
    m_column->addWidget(m_reading);
}

void ClaudeUsageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RaisedBlock::paint(painter, rect(), true);
}

} // namespace tavorn
