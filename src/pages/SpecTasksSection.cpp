/*
 * Shows a page's tasks and passes edits on to TasksState without touching its own rows. Toggling a
 * mark updates the task there and Return in the field creates one; the tasksChanged signal then
 * leads to refresh(), which rebuilds the rows from a new model if it differs from the one shown.
 * When no tasks are loaded at all, the section starts loading them itself, both on creation and
 * when the selected product changes.
 */
#include "pages/SpecTasksSection.h"

#include "app/AppState.h"
#include "editor/EditorWidgets.h"
#include "platform/DetachedTask.h"
#include "tasks/TasksState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SubmitField.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavorn {

SpecTasksSection::SpecTasksSection(AppState &state, const QUuid &pageID, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_pageID(pageID),
      m_count(makeLabel(QString(), LabelLook::caption(), this)),
      m_rows(new QVBoxLayout),
      m_field(new SubmitField(this))
{
    auto *column = Box::column(this, 8);
    auto *header = new QHBoxLayout;
    header->addWidget(makeLabel(u"Tareas"_s, {11, Theme::textFaint, QFont::DemiBold}, this));
    header->addWidget(m_count);
    header->addStretch(1);
    column->addLayout(header);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    column->addLayout(m_rows);

    m_field->setPlaceholderText(SpecTasksModel::fieldPlaceholder);
    m_field->setToolTip(SpecTasksModel::fieldHelp);
    m_field->setFrame(false);
    followTheme(m_field, [field = m_field] {
        // The font and palette hold values resolved from the theme, so both are rebuilt each time
        // it changes.
        field->setFont(Theme::font(12));
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::color(Theme::text));
        palette.setColor(QPalette::PlaceholderText, Theme::color(Theme::textFaint));
        field->setPalette(palette);
    });
    column->addWidget(m_field);
    connect(m_field, &SubmitField::returnPressed, this, &SpecTasksSection::submit);

    // Connected before the first load starts, so that no change it brings is missed. The refresh()
    // below shows the tasks that are already there.
    connect(&state.tasks(), &TasksState::tasksChanged, this, &SpecTasksSection::refresh);
    connect(&state, &AppState::selectedProductIDChanged, this, &SpecTasksSection::loadIfEmpty);
    refresh();
    loadIfEmpty();
}

void SpecTasksSection::loadIfEmpty()
{
    // The test is on the task list asked for without a page, so a page that merely has no tasks of
    // its own does not start a load while others are present.
    if (m_state.tasks().tasks().isEmpty())
        startDetached(&m_state.tasks(), m_state.tasks().loadTasks(), logFailure(u"no se pudieron leer las tareas"_s));
}

void SpecTasksSection::submit()
{
    // The text is copied out before the field is cleared, and the copy is what the task gets as
    // its title.
    const QString title = m_field->text();
    m_field->clear();
    startDetached(&m_state.tasks(), m_state.tasks().createTask(title, m_pageID, false, TaskStatus::todo),
                  logFailure(u"no se pudo crear la tarea"_s));
}

void SpecTasksSection::refresh()
{
    m_model = SpecTasksModel::of(m_state, m_pageID);
    // tasksChanged is not tied to this page. Comparing models keeps the rows, and the pointer's
    // place on them, when the change concerned other tasks.
    if (m_shown == m_model)
        return;
    m_shown = m_model;
    m_count->setText(m_model.count.value_or(QString()));
    m_count->setVisible(m_model.count.has_value());
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // A toggle may be the sender of the change that brought us here.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        // takeAt() hands the layout item over to the caller, and deleting it leaves its widget
        // alone, so the two are disposed of separately.
        delete item;
    }
    // The old toggles are about to be deleted, so their pointers are dropped here; makeRow() fills
    // the list again in row order.
    m_toggles.clear();
    for (const SpecTasksModel::Row &row : std::as_const(m_model.rows))
        m_rows->addWidget(makeRow(row));
}

// Besides building the row this appends its toggle to m_toggles, so it has to be called once per
// row and in order.
QWidget *SpecTasksSection::makeRow(const SpecTasksModel::Row &row)
{
    auto *widget = new QWidget(this);
    auto *line = Box::row(widget, 8);

    auto *toggle = new StyledButton(LinkButtonStyle(), QString(), widget);
    toggle->setSymbol(row.icon);
    toggle->setSymbolSize(13);
    toggle->setToolTip(row.toggleHelp);
    toggle->setAccessibleName(row.toggleHelp);
    EditorWidgets::tint(toggle, row.done ? Theme::green : Theme::textMuted);
    const QUuid id = row.id;
    // Captures the id and not the row, which belongs to a model that the next refresh() replaces.
    // The new status is worked out from the task's status at the time of the click, not from what
    // the row showed.
    connect(toggle, &StyledButton::clicked, this, [this, id] {
        m_state.tasks().updateTask(id, [](PMTask &task) { task.status = SpecTasksModel::toggled(task.status); });
    });
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    m_toggles.append(toggle);

    auto *title = new WrappedText(widget);
    title->setObjectName(u"title"_s);
    title->setText(row.title);
    title->setColor(row.done ? Theme::textMuted : Theme::text);
    const bool done = row.done;
    followTheme(title, [title, done] {
        QFont font = Theme::font(13);
        // Theme::font() returns a font without the strike-out, so it is set again on every theme
        // change. The height limit below follows the same font: a line spacing of 18 gives 36.
        font.setStrikeOut(done);
        title->setTextFont(font);
        // At most two lines.
        title->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2);
    });
    line->addWidget(title, 1, Qt::AlignVCenter);

    if (row.sprintStatus) {
        auto *status = makeLabel(*row.sprintStatus, LabelLook::caption(), widget);
        status->setObjectName(u"sprintStatus"_s);
        status->setToolTip(u"Está en el sprint actual"_s);
        line->addWidget(status, 0, Qt::AlignVCenter);
    }
    return widget;
}

} // namespace tavorn
