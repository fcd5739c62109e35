#pragma once

#include "model/PageSummary.h"
#include "tasks/PMTask.h"

#include <QHash>
#include <QPoint>
#include <QWidget>

#include <optional>

class QMenu;
class QVBoxLayout;

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class ColorDot;
class GrowingTextField;
class ListText;
class StyledButton;
class WrappedText;

// One task on the sprint board: its title, the spec it belongs to, a drag
// of "tarea:<id>", a rename in place by double click, and a menu to move
// or delete it.
class TaskCard final : public QWidget
{
    Q_OBJECT
public:
    // What the card shows.
    struct Model
    {
        PMTask task;
        // In a status column rather than the backlog.
        bool inSprint = false;
        // The task's page among the selected product's, if it has one there.
        std::optional<QUuid> specID;
        QString specText;
        std::optional<QString> specArea;

        static Model of(const PMTask &task, bool inSprint, const QHash<QUuid, PageSummary> &pages);
        friend bool operator==(const Model &, const Model &) = default;
    };

    static inline const QString toolTipText = u"Doble clic para cambiar el nombre; clic derecho para más"_s;

    // "<code> · <title>", or the title alone for a page without a number.
    static QString specLinkText(const PageSummary &page);

    TaskCard(AppState &state, const Model &model, QWidget *parent = nullptr);

    const Model &model() const { return m_model; }
    void setModel(const Model &model);
    QUuid taskID() const { return m_model.task.id; }

    bool isEditing() const { return m_editing; }
    // Opens the rename field with the current title.
    void beginEditing();
    // Renames to the field's text when it holds a new, non-blank title, and
    // closes the field.
    void commit();
    QString draft() const;

    // The context menu's entries, in order.
    void fillMenu(QMenu &menu);

    WrappedText *title() const { return m_title; }
    // The rename field, made when first needed.
    GrowingTextField *field();

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void redraw();
    void makeSpecLink();

    AppState &m_state;
    Model m_model;
    bool m_editing = false;
    QVBoxLayout *m_column;
    WrappedText *m_title;
    GrowingTextField *m_field = nullptr;
    StyledButton *m_spec = nullptr;
    ColorDot *m_specDot = nullptr;
    ListText *m_specLabel = nullptr;
    std::optional<QPoint> m_pressedAt;
};

} // namespace tavorn
