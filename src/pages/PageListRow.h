#pragma once

#include "model/PageSummary.h"

#include <QDateTime>
#include <QWidget>

namespace tavorn {

class AppState;
class ListText;
class StyledButton;

// One page of a list as a clickable row: status, code, title, the agent
// badge, the area and how long ago it was edited. A click opens the page; a
// right click offers the page menu.
class PageListRow final : public QWidget
{
    Q_OBJECT
public:
    PageListRow(AppState &state, const PageSummary &page, bool showArea, QWidget *parent = nullptr);

    const PageSummary &page() const { return m_page; }
    StyledButton *button() const { return m_button; }

    // "<status> · clic derecho para cambiar tipo, estado o área".
    static QString tooltip(const PageSummary &page);
    // The area chip is shown only when asked for and the page has an area.
    static bool showsAreaChip(const PageSummary &page, bool showArea);

    // Words the edit time again for the clock's now; the list calls it as
    // the clock moves on.
    void rewordEdited();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppState &m_state;
    PageSummary m_page;
    StyledButton *m_button;
    ListText *m_edited = nullptr;
};

} // namespace tavorn
