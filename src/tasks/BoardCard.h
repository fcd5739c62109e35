#pragma once

#include "tasks/BoardCardModel.h"

#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QSpacerItem;
class QVBoxLayout;

namespace tavorn {

class AppState;
class ListText;
class StyledButton;
class WrappedText;

// One spec on the board of phases: its area, title, checklist, questions,
// Figma frames, pull request, comments, code and edit time. A click opens
// it; dragging it carries its page id; while the pointer is over it a
// hammer starts building it in the workshop.
class BoardCard final : public QWidget
{
    Q_OBJECT
public:
    BoardCard(AppState &state, const BoardCardModel &model, QWidget *parent = nullptr);

    const BoardCardModel &model() const { return m_model; }
    void setModel(const BoardCardModel &model);
    QUuid pageID() const { return m_model.page.id; }

    bool isHovering() const { return m_hovering; }
    // The hover build button; hidden unless hovering over a spec that can
    // be built.
    StyledButton *buildButton() const { return m_build; }
    // Opens the spec in the page editor, as a click on the card does.
    void open();
    // Opens the spec's workshop, without waiting for it.
    void askTavorn();
    // The right-click menu: "Construir con Tavorn" first unless launched,
    // then the page's menu.
    void fillMenu(QMenu &menu);

    // The shown texts, for tests: the title, and the footer's edit time.
    WrappedText *titleText() const { return m_title; }
    QString editedText() const;
    // The badge row's widget, when the card has one.
    QWidget *badgeRow() const { return m_badges; }

    // Words the edit time again once the clock has left the span in which
    // its words hold (ICU's wording in local time is the costly part of a
    // card that a redraw keeps). The board calls it as the clock moves on.
    void rewordEdited();

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rebuild();
    void setHovering(bool hovering);
    void placeBuildButton();

    AppState &m_state;
    BoardCardModel m_model;
    bool m_hovering = false;
    QVBoxLayout *m_column;
    WrappedText *m_title;
    // Rows made for the current model, replaced when it changes.
    QList<QWidget *> m_rows;
    // The dots before the area and the comments, drawn by the card at their
    // places in its rows' layouts.
    struct Dot
    {
        QSpacerItem *place;
        int diameter;
        std::function<QColor()> color;
    };
    QList<Dot> m_dots;
    QWidget *m_badges = nullptr;
    ListText *m_edited = nullptr;
    // The span of clock times over which m_edited's words hold.
    QDateTime m_editedFrom;
    QDateTime m_editedUntil;
    StyledButton *m_build;
    std::optional<QPoint> m_pressedAt;
};

} // namespace tavorn
