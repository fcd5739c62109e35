/*
 * Draws one task of the board and handles renaming, dragging and its menu. setModel stores what to
 * show and redraw brings the widgets in line with it and with m_editing. User actions do not alter
 * m_model: they go to TasksState by task id, and the card shows the outcome when it is given a new
 * model. The rename field and the spec link may be null, since they are made on first use.
 */
#include "tasks/TaskCard.h"

#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "app/StateTask.h"
#include "pages/ListText.h"
#include "platform/Text.h"
#include "tasks/BareField.h"
#include "tasks/BoardDrag.h"
#include "tasks/BoardPayload.h"
#include "tasks/TasksState.h"
#include "ui/style/AreaColor.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ColorDot.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/WrappedText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace tavorn {

TaskCard::Model TaskCard::Model::of(const PMTask &task, bool inSprint, const QHash<QUuid, PageSummary> &pages)
{
    Model model{task, inSprint, std::nullopt, QString(), std::nullopt};
    if (!task.pageID)
        return model;
    // A task can name a page that is not in the table; specID then stays unset and the card offers
    // no link.
    const auto page = pages.constFind(*task.pageID);
    if (page == pages.constEnd())
        return model;
    model.specID = page->id;
    model.specText = specLinkText(*page);
    model.specArea = page->area;
    return model;
}

QString TaskCard::specLinkText(const PageSummary &page)
{
    const auto code = page.code();
    return code ? *code + u" · "_s + page.title : page.title;
}

TaskCard::TaskCard(AppState &state, const Model &model, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"taskCard"_s);
    setToolTip(toolTipText);
    // The title wraps, so the height depends on the width. Maximum keeps a short column from
    // stretching its cards beyond the height they need.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_column = Box::column(this, 6, {10, 10, 10, 10});
    m_title = new WrappedText(this);
    m_title->setObjectName(u"taskTitle"_s);
    m_column->addWidget(m_title);
    // The rename field and the spec link are made when first needed: a board
    // holds thousands of cards.
    followTheme(this, [this] { redraw(); });
    setModel(model);
}

void TaskCard::setModel(const Model &model)
{
    // The id is null until the first model is set, so the first one is drawn even if it equals the
    // default.
    if (model == m_model && !m_model.task.id.isNull())
        return;
    m_model = model;
    redraw();
}

GrowingTextField *TaskCard::field()
{
    if (!m_field) {
        m_field = new GrowingTextField(5, this);
        m_field->setObjectName(u"taskRename"_s);
        makeBareField(m_field, Theme::textStrong);
        m_field->hide();
        connect(m_field, &GrowingTextField::submitted, this, &TaskCard::commit);
        // Place 1 is right under the title. makeSpecLink appends instead, so the order is title,
        // field, link, whichever of the two is made first.
        m_column->insertWidget(1, m_field);
    }
    return m_field;
}

void TaskCard::makeSpecLink()
{
    m_spec = new StyledButton(LinkButtonStyle(), QString(), this);
    m_spec->setObjectName(u"taskSpec"_s);
    m_spec->setToolTip(u"Abrir la spec"_s);
    auto *specRow = Box::row(m_spec, 5);
    m_specDot = new ColorDot(6, m_spec);
    specRow->addWidget(m_specDot, 0, Qt::AlignVCenter);
    m_specLabel = new ListText(QString(), {.size = 11, .color = Theme::textFaint}, m_spec);
    specRow->addWidget(m_specLabel, 1);
    connect(m_spec, &StyledButton::clicked, this, [this] {
        // The handler reads the model at the time of the click, not when the link was made, so it
        // follows later changes of the task's page.
        if (!m_model.specID)
            return;
        openLater(m_state, *m_model.specID);
    });
    m_column->addWidget(m_spec);
}

void TaskCard::redraw()
{
    const bool done = m_model.task.status == TaskStatus::done;
    m_title->setText(m_model.task.title);
    QFont font = Theme::font(13);
    font.setStrikeOut(done);
    m_title->setTextFont(font);
    m_title->setColor(done ? Theme::textMuted : Theme::textStrong);
    // Title and field swap places: only one of them is visible at a time.
    m_title->setVisible(!m_editing);
    if (m_field)
        m_field->setVisible(m_editing);

    if (m_model.specID && !m_spec)
        makeSpecLink();
    // Once made, the link is kept and only hidden when the task has no page, ready for a later
    // model that has one.
    if (m_spec) {
        m_spec->setVisible(m_model.specID.has_value());
        m_specLabel->setText(m_model.specText);
        m_specDot->setVisible(m_model.specArea.has_value());
        if (m_model.specArea)
            m_specDot->setColor(AreaColor::of(*m_model.specArea));
    }
    update();
}

void TaskCard::beginEditing()
{
    // field() makes the field if need be, so m_field can be used directly from here on.
    field()->setPlainText(m_model.task.title);
    m_field->moveCursor(QTextCursor::End);
    m_editing = true;
    redraw();
    // Asked for after redraw, which is what makes the field visible.
    m_field->setFocus(Qt::OtherFocusReason);
}

QString TaskCard::draft() const
{
    return m_field ? m_field->text() : QString();
}

void TaskCard::commit()
{
    const QString title = Text::trimWhitespace(draft());
    // Editing ends before the checks, so an empty or unchanged draft simply brings the old title
    // back.
    m_editing = false;
    redraw();
    if (title.isEmpty() || title == m_model.task.title)
        return;
    // Cut by graphemes, not by UTF-16 units, so that an emoji or an accented letter at the limit
    // is not split in half.
    const QString cut = Text::leftGraphemes(title, TasksState::maxTitleLength);
    m_state.tasks().updateTask(m_model.task.id, [cut](PMTask &task) { task.title = cut; });
}

void TaskCard::fillMenu(QMenu &menu)
{
    const QUuid id = m_model.task.id;
    TasksState &tasks = m_state.tasks();
    menu.addAction(u"Cambiar el nombre"_s, this, &TaskCard::beginEditing);
    if (m_model.inSprint)
        menu.addAction(u"Devolver al backlog"_s, &tasks, [&tasks, id] { tasks.moveToBacklog(id); });
    else if (tasks.currentSprint())
        menu.addAction(u"Meter en el sprint"_s, &tasks, [&tasks, id] { tasks.moveTask(id, TaskStatus::todo); });
    menu.addSeparator();
    QAction *remove = menu.addAction(u"Borrar la tarea"_s, &tasks, [&tasks, id] { tasks.deleteTask(id); });
    remove->setObjectName(u"destructive"_s);
}

QSize TaskCard::minimumSizeHint() const
{
    // A small fixed width lets the column decide how wide the card is, whatever its content asks
    // for; the height remains the layout's own.
    return {60, QWidget::minimumSizeHint().height()};
}

void TaskCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = Theme::color(m_editing ? Theme::primary : Theme::border);
    if (m_editing)
        outline.setAlphaF(0.5);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Theme::color(Theme::raised));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void TaskCard::mousePressEvent(QMouseEvent *event)
{
    // Nothing is recorded while renaming, so a press on the card cannot begin a drag then.
    if (event->button() == Qt::LeftButton && !m_editing)
        m_pressedAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void TaskCard::mouseMoveEvent(QMouseEvent *event)
{
    // A drag needs the button held and enough movement, summed over both axes: with a start
    // distance of 10, 6 across and 3 down is still a click, 6 and 4 is a drag.
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return QWidget::mouseMoveEvent(event);
    // Cleared before the drag begins, so one press starts at most one drag.
    m_pressedAt.reset();
    startBoardDrag(this, BoardPayload::task(m_model.task.id));
}

void TaskCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first press of the double click left a position behind; without this, a small movement
    // before the release could start a drag from a card being renamed.
    m_pressedAt.reset();
    if (event->button() == Qt::LeftButton)
        beginEditing();
}

void TaskCard::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu;
    fillMenu(menu);
    // exec() waits until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

} // namespace tavorn
