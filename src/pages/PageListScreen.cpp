/*
 * Holds the column shared by list screens (header, bar, list and empty state) and decides when it
 * is rebuilt. A subclass supplies rebuild() and makes the first refresh() call itself, since the
 * constructor does not. Store signals go through scheduleRefresh(), which waits for the event
 * loop; direct calls to refresh() rebuild at once.
 */
#include "pages/PageListScreen.h"

#include "app/AppState.h"
#include "pages/ListEmpty.h"
#include "pages/ListHeader.h"
#include "pages/PageListRow.h"
#include "pages/RetiredWidget.h"
#include "pages/SectionedList.h"
#include "platform/RepeatingRefresh.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QTimer>
#include <QVBoxLayout>

namespace tavorn {

PageListScreen::PageListScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_column(new QVBoxLayout(this)), m_list(new SectionedList(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_list, 1);
    followTheme(this, [this] { setFont(Theme::font(13)); });
    for (auto signal : {&AppState::storeChanged, &AppState::storePagesChanged, &AppState::selectedProductIDChanged,
                        &AppState::storeTemplatesChanged})
        connect(&state, signal, this, &PageListScreen::scheduleRefresh);
    // A list left open does not keep saying "hace 1 minuto": one timer for
    // all its rows.
    refreshEvery(this, state.clock(), std::chrono::seconds(30), [this] {
        for (QWidget *row : m_list->rows()) {
            if (auto *pageRow = qobject_cast<PageListRow *>(row))
                pageRow->rewordEdited();
        }
    });
}

void PageListScreen::refresh()
{
    // Cleared before rebuilding, so a change signalled during rebuild() can schedule another.
    m_refreshPending = false;
    rebuild();
}

void PageListScreen::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // Three signals in a row queue one shot; if refresh() ran directly meanwhile, the shot
        // finds the flag cleared and does nothing.
        if (m_refreshPending)
            refresh();
    });
}

void PageListScreen::setHeader(ListHeader *header)
{
    retireWidget(m_header);
    m_header = header;
    if (header)
        m_column->insertWidget(0, header);
}

void PageListScreen::setBar(QWidget *bar)
{
    retireWidget(m_bar);
    m_bar = bar;
    // Under the header when there is one, at the top otherwise; a later setHeader() inserts above
    // it.
    if (bar)
        m_column->insertWidget(m_header ? 1 : 0, bar);
}

void PageListScreen::setEmpty(ListEmpty *empty)
{
    retireWidget(m_empty);
    m_empty = empty;
    if (empty)
        m_column->addWidget(empty, 1);
    m_list->setVisible(!empty);
}

} // namespace tavorn
