#pragma once

#include "tasks/PhaseBoard.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace tavorn {

class AppState;
class ColorDot;
class StyledButton;

// The header bar of the board of phases: the board's title, the mode
// picker and the count, then the search box, the area menu, the "Cambios"
// switch and "Pedir un cambio". It holds the board's filter, which lasts
// as long as the screen.
class PhaseBoardHeader final : public QWidget
{
    Q_OBJECT
public:
    explicit PhaseBoardHeader(AppState &state, QWidget *parent = nullptr);

    const PhaseBoard::Filter &filter() const { return m_filter; }
    void setCount(qsizetype count);

    QLabel *count() const { return m_count; }
    QLineEdit *searchField() const { return m_search; }
    StyledButton *clearButton() const { return m_clear; }
    StyledButton *areaButton() const { return m_area; }
    StyledButton *changesSwitch() const { return m_changes; }
    StyledButton *requestChangeButton() const { return m_requestChange; }
    // The area menu as it would open now.
    QMenu *buildAreaMenu();
    // The menu opened last, while it is open.
    QMenu *areaMenu() const { return m_areaMenu; }

Q_SIGNALS:
    void filterChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeSearchBox();
    StyledButton *makeAreaButton();
    void setAreaFilter(const std::optional<QString> &area);
    void showAreaFilter();

    AppState &m_state;
    PhaseBoard::Filter m_filter;
    QLabel *m_count = nullptr;
    QLineEdit *m_search = nullptr;
    StyledButton *m_clear = nullptr;
    StyledButton *m_area = nullptr;
    QWidget *m_areaFace = nullptr;
    ColorDot *m_areaDot = nullptr;
    QLabel *m_areaLabel = nullptr;
    StyledButton *m_changes = nullptr;
    StyledButton *m_requestChange = nullptr;
    QPointer<QMenu> m_areaMenu;
};

} // namespace tavorn
