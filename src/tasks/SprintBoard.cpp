/*
 * Builds the widgets of the sprint screen once and afterwards only updates them from a
 * SprintBoardModel. Signals of the state post m_redraw, which calls redrawNow; that computes a
 * fresh model, compares it with the last one drawn and hands a changed one to applyModel. The
 * buttons change no widget themselves: they start a task on the state, and the screen follows the
 * state's signals. Two things bypass the model: the enabled state of the start and close buttons
 * follows sprintChanges, and the column widths follow the size of the scroll area.
 */
#include "tasks/SprintBoard.h"

#include "home/FlowLayout.h"
#include "ui/style/BoxLayouts.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "platform/DetachedTask.h"
#include "pm/PMState.h"
#include "tasks/BoardModePicker.h"
#include "tasks/BoardRow.h"
#include "tasks/SprintInbox.h"
#include "tasks/TaskColumn.h"
#include "tasks/TasksState.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/Confirm.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavorn {

namespace {

// The header's hairline under the screen's title row.
class HeaderBar final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
    }
};

// A thin bar of the sprint's finished tasks over all of them.
class ProgressBar final : public QWidget
{
public:
    explicit ProgressBar(QWidget *parent) : QWidget(parent) { setFixedSize(90, 5); }

    void setProgress(int value, int total)
    {
        m_value = value;
        // At least 1, because paintEvent divides by it: an empty sprint is 0 of 1 and draws no
        // filled part.
        m_total = std::max(total, 1);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::border));
        painter.drawRoundedRect(QRectF(rect()), 2.5, 2.5);
        // 3 of 12 tasks give 0.25, which fills 22.5 of the 90 pixels. The clamp keeps the filled
        // part inside the bar for any pair of numbers.
        const double share = std::clamp(double(m_value) / m_total, 0.0, 1.0);
        if (share > 0) {
            painter.setBrush(Theme::color(Theme::primary));
            painter.drawRoundedRect(QRectF(0, 0, width() * share, height()), 2.5, 2.5);
        }
    }

private:
    int m_value = 0;
    int m_total = 1;
};

// The panel that starts a sprint: a dashed rounded box.
class DashedPanel final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Theme::color(Theme::border), 1);
        // Dash lengths count in pen widths; with a pen 1 wide that is 4 pixels drawn and 3 left
        // out.
        pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.setBrush(Theme::color(Theme::window));
        // Half a pixel inwards on each side, so that the 1 wide line is centred on the outermost
        // pixels and is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

SprintBoard::SprintBoard(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"sprintBoard"_s);
    auto *column = Box::column(this, 0);
    column->addWidget(makeHeader());

    // The label sits in a row of its own so that hiding the row takes its margins away too, and
    // the board moves up when there is no error.
    m_errorRow = new QWidget(this);
    auto *errorLayout = Box::row(m_errorRow, Box::styleSpacing, {16, 8, 16, 0});
    m_error = themedLabel(QString(), 12, QFont::Normal, Theme::red, m_errorRow);
    m_error->setObjectName(u"tasksError"_s);
    m_error->setWordWrap(true);
    errorLayout->addWidget(m_error);
    column->addWidget(m_errorRow);

    const BoardRow board = BoardRow::make(this, u"sprintBoardRow"_s);
    m_scroll = board.scroll;
    m_row = board.columns;
    QWidget *content = board.content;

    m_inbox = new SprintInbox(state, content);
    m_row->addWidget(m_inbox);
    m_backlog = new TaskColumn(state, SprintBoardModel::backlogColumn(), content);
    m_row->addWidget(m_backlog);
    for (const TaskStatus status : TaskStatus::allCases()) {
        auto *statusColumn = new TaskColumn(state, SprintBoardModel::statusColumn(status), content);
        // The status value is the index here, in statusColumn() and in the model's lists, so the
        // values must run from 0 to 3 to fit the four places.
        m_statuses[size_t(status)] = statusColumn;
        m_row->addWidget(statusColumn);
    }
    // Takes the place of the status columns: applyModel shows either this panel or those columns,
    // never both.
    m_noSprint = makeNoSprintPanel();
    m_row->addWidget(m_noSprint, 0, Qt::AlignTop);
    m_row->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    TasksState &tasks = state.tasks();
    // These signals post the redraw instead of drawing on the spot, so the state is read after the
    // code that raised the signal has gone on.
    for (auto signal : {&TasksState::tasksChanged, &TasksState::sprintsChanged, &TasksState::tasksErrorChanged})
        connect(&tasks, signal, this, [this] { m_redraw.post(); });
    // Called directly, not through m_redraw: it sets only the buttons, and a change here need not
    // alter the model, in which case redrawNow would return early.
    connect(&tasks.sprintChanges(), &InFlight::changed, this, &SprintBoard::showSprintChanging);
    connect(&state.pm(), &PMState::pmInsightsChanged, this, [this] { m_redraw.post(); });
    connect(&state.pm(), &PMState::boardInsightIDsChanged, this, [this] { m_redraw.post(); });
    connect(&state, &AppState::storePageListChanged, this, [this] { m_redraw.post(); });
    // A hidden board does not load the tasks of the newly selected product; showEvent does it when
    // the board is next shown.
    connect(&state, &AppState::selectedProductIDChanged, this, [this] {
        m_redraw.post();
        if (isVisible())
            load();
    });
    // The colour of the days left depends on the model, so it is set again from there when the
    // theme changes. Before the first drawing the label keeps the colour it was made with.
    followTheme(this, [this] {
        if (m_drawn)
            setLabelColor(m_daysLeft, m_model.sprint ? m_model.sprint->daysLeftColor : Theme::textFaint);
        update();
    });
    // Has to stay last: applyModel uses the widgets and columns made above without checking them
    // for null.
    redrawNow();
}

// The confirmation is opened over the window, not over the board, so it could outlast the board.
// Closing it also deletes it, through WA_DeleteOnClose; the QPointer is null when it has already
// gone.
SprintBoard::~SprintBoard()
{
    if (m_confirmClose)
        m_confirmClose->close();
}

QWidget *SprintBoard::makeHeader()
{
    auto *header = new HeaderBar(this);
    header->setFixedHeight(46);
    auto *row = Box::row(header, 10, {44, 0, 16, 0});
    row->addWidget(new SymbolView(u"rectangle.split.3x1"_s, 12, Theme::textMuted, header));
    row->addWidget(themedLabel(u"Tablero"_s, 13, QFont::DemiBold, Theme::textStrong, header));
    row->addWidget(new BoardModePicker(m_state, header));

    // Holds the name, dates, progress and days left, so that applyModel shows or hides them with
    // one call.
    m_sprintItems = new QWidget(header);
    auto *items = Box::row(m_sprintItems, 10, {8, 0, 0, 0});
    m_sprintName = themedLabel(QString(), 13, QFont::DemiBold, Theme::text, m_sprintItems);
    m_sprintName->setObjectName(u"sprintName"_s);
    items->addWidget(m_sprintName);
    m_range = themedLabel(QString(), 12, QFont::Normal, Theme::textFaint, m_sprintItems);
    m_range->setObjectName(u"sprintRange"_s);
    items->addWidget(m_range);
    // Kept as a plain QWidget pointer in the header file, because ProgressBar is known only in
    // this one; applyModel casts it back. Only a ProgressBar may be stored in it.
    m_progress = new ProgressBar(m_sprintItems);
    m_progress->setObjectName(u"sprintProgress"_s);
    items->addWidget(m_progress);
    m_daysLeft = themedLabel(QString(), 12, QFont::Normal, Theme::textFaint, m_sprintItems);
    m_daysLeft->setObjectName(u"sprintDaysLeft"_s);
    items->addWidget(m_daysLeft);
    row->addWidget(m_sprintItems);
    row->addStretch(1);

    m_close = new StyledButton(QuietButtonStyle(false), u"Cerrar sprint"_s, header);
    m_close->setObjectName(u"closeSprint"_s);
    m_close->setToolTip(u"Termina el sprint: lo que no esté hecho vuelve al backlog"_s);
    connect(m_close, &StyledButton::clicked, this, &SprintBoard::askToClose);
    row->addWidget(m_close);
    return header;
}

QWidget *SprintBoard::makeNoSprintPanel()
{
    auto *panel = new DashedPanel(this);
    panel->setObjectName(u"noSprint"_s);
    auto *column = Box::column(panel, 10, {14, 14, 14, 14});
    column->addWidget(themedLabel(u"Sin sprint en marcha"_s, 13, QFont::DemiBold, Theme::textStrong, panel));
    auto *explanation = themedLabel(u"Un sprint es un bloque de una o dos semanas: eliges del backlog lo que vas a "
                                    "hacer y lo mueves de Por hacer a Hecho."_s,
                                    12, QFont::Normal, Theme::textMuted, panel);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    auto *buttons = new QWidget(panel);
    // In the narrowest column the second button goes below the first.
    auto *row = new FlowLayout(8, buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto *oneWeek = new StyledButton(AccentButtonStyle(), u"Empezar 1 semana"_s, buttons);
    oneWeek->setObjectName(u"startOneWeek"_s);
    oneWeek->setToolTip(u"Sprint de 7 días desde hoy"_s);
    auto *twoWeeks = new StyledButton(QuietButtonStyle(false), u"2 semanas"_s, buttons);
    twoWeeks->setObjectName(u"startTwoWeeks"_s);
    twoWeeks->setToolTip(u"Sprint de 14 días desde hoy"_s);
    // Each button's handler keeps its own copy of the number of weeks. The buttons also go into
    // m_starts, through which showSprintChanging disables them together.
    for (auto [button, weeks] : {std::pair{oneWeek, 1}, std::pair{twoWeeks, 2}}) {
        connect(button, &StyledButton::clicked, this, [this, weeks] {
            AppState &state = m_state;
            startStateTask(state, state.tasks().startSprint(weeks));
        });
        m_starts.append(button);
        row->addWidget(button);
    }
    column->addWidget(buttons);
    return panel;
}

// Loads on each show, so returning to the board reads the tasks again.
void SprintBoard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

// A failure is only logged here; the text in the error row comes from tasksError in the state, by
// way of the model.
void SprintBoard::load()
{
    startDetached(this, m_state.tasks().loadTasks(), logFailure(u"leer las tareas"_s));
}

void SprintBoard::redrawNow()
{
    // Comes before the comparison, so that m_redraw is told of the drawing on the early return as
    // well.
    m_redraw.done();
    SprintBoardModel model = SprintBoardModel::of(m_state);
    // Skips the widget work when nothing visible has changed. m_drawn lets the first call through
    // even if the model equals a default one (no sprint, no tasks, no error), since the visibility
    // of the panels still has to be set then.
    if (m_drawn && model == m_model)
        return;
    m_model = std::move(model);
    m_drawn = true;
    applyModel();
}

// Starting and closing share one check, so while either is on its way neither can be started from
// these buttons. applyModel calls this too, which gives the buttons their first state before any
// change is signalled.
void SprintBoard::showSprintChanging()
{
    const bool changing = m_state.tasks().sprintChanges().isAnyHeld();
    m_close->setEnabled(!changing);
    for (StyledButton *start : std::as_const(m_starts))
        start->setEnabled(!changing);
}

void SprintBoard::applyModel()
{
    const bool hasSprint = m_model.sprint.has_value();
    m_sprintItems->setVisible(hasSprint);
    m_close->setVisible(hasSprint);
    // Without a sprint the header items keep their old texts, which does no harm while they are
    // hidden; the next sprint overwrites them before the event loop paints again.
    if (hasSprint) {
        const SprintBoardModel::Header &sprint = *m_model.sprint;
        m_sprintName->setText(sprint.name);
        m_range->setText(sprint.range);
        static_cast<ProgressBar *>(m_progress)->setProgress(sprint.done, sprint.total);
        m_progress->setToolTip(SprintBoardModel::progressToolTip(sprint.done, sprint.total));
        m_daysLeft->setText(sprint.daysLeft);
        setLabelColor(m_daysLeft, sprint.daysLeftColor);
    }
    m_error->setText(m_model.error.value_or(QString()));
    m_errorRow->setVisible(m_model.error.has_value());

    m_inbox->setVisible(m_model.showsInbox);
    m_backlog->setCards(m_model.backlog);
    for (const TaskStatus status : TaskStatus::allCases()) {
        m_statuses[size_t(status)]->setVisible(hasSprint);
        // Also done without a sprint: the model's lists are empty then, which clears the cards of
        // the sprint that ended.
        m_statuses[size_t(status)]->setCards(m_model.statuses[size_t(status)]);
    }
    m_noSprint->setVisible(!hasSprint);
    showSprintChanging();
    // Needed after each change of the model, because the inbox or the sprint coming or going
    // changes the number of columns.
    fitColumns();
    // An open confirmation is rewritten, so that its name and its count of unfinished tasks follow
    // changes made while it is on screen.
    if (m_confirmClose) {
        const AlertText text = SprintBoardModel::closeConfirmation(m_state);
        m_confirmClose->setText(text.title);
        m_confirmClose->setInformativeText(text.message);
    }
}

void SprintBoard::fitColumns()
{
    const int columns = SprintBoardModel::columnCount(m_model.showsInbox, m_model.sprint.has_value());
    // The fraction is dropped, so the columns together do not exceed the room: a width of 1300
    // with five columns gives 245.6 and so 245.
    m_columnWidth = int(SprintBoardModel::columnWidth(m_scroll->width(), columns));
    // Hidden columns get the width too, so they already have the right one when they appear.
    QList<QWidget *> sized{m_inbox, m_backlog, m_noSprint};
    for (TaskColumn *each : m_statuses)
        sized.append(each);
    for (QWidget *each : sized)
        each->setFixedWidth(m_columnWidth);
}

bool SprintBoard::eventFilter(QObject *watched, QEvent *event)
{
    // Follows the scroll area itself, whose width fitColumns reads; Qt has set the new size by the
    // time it sends the event. The event is not consumed, so the scroll area still handles its own
    // resize.
    if (watched == m_scroll && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

QMessageBox *SprintBoard::closeConfirmation() const
{
    return m_confirmClose.data();
}

void SprintBoard::askToClose()
{
    // Only one confirmation at a time. The QPointer becomes null once the box is deleted, and from
    // then on the question can be asked again.
    if (m_confirmClose)
        return;
    const ConfirmBox asked
        = confirm(window(), {SprintBoardModel::closeConfirmation(m_state), u"Cerrar sprint"_s, false});
    QMessageBox *box = asked.box;
    box->setObjectName(u"closeSprintConfirmation"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // With the board as context the connection ends if the board is destroyed, so the handler
    // cannot run on a dead object.
    connect(asked.action, &QAbstractButton::clicked, this, [this] {
        AppState &state = m_state;
        startStateTask(state, state.tasks().closeSprint());
    });
    m_confirmClose = box;
    // open() returns at once, unlike exec(); the answer arrives later through the click handler
    // above, and the state may change in between.
    box->open();
}

} // namespace tavorn
