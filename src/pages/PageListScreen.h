#pragma once

#include "pages/ListEmpty.h"
#include "pages/ListHeader.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace tavorn {

class AppState;
class SectionedList;

// The frame shared by the page list screens: a header, an optional bar under
// it, and either the sectioned list or the empty state. The screens keep no
// copy of the pages: every change of the store or of the selected product
// rebuilds them (once per turn of the event loop, however many changes came).
class PageListScreen : public QWidget
{
    Q_OBJECT
public:
    ListHeader *header() const { return m_header; }
    SectionedList *list() const { return m_list; }
    // The empty state while there is nothing to list, else null.
    ListEmpty *emptyView() const { return m_empty; }

protected:
    PageListScreen(AppState &state, QWidget *parent);

    AppState &state() const { return m_state; }
    // Rebuilds now; the screens call it once from their constructor.
    void refresh();
    void scheduleRefresh();
    virtual void rebuild() = 0;

    // Each replaces what was there before; null leaves the place empty.
    void setHeader(ListHeader *header);
    void setBar(QWidget *bar);
    // The list is shown without an empty state, and hidden with one.
    void setEmpty(ListEmpty *empty);

private:
    AppState &m_state;
    QVBoxLayout *m_column;
    QPointer<ListHeader> m_header;
    QPointer<QWidget> m_bar;
    SectionedList *m_list;
    QPointer<ListEmpty> m_empty;
    bool m_refreshPending = false;
};

} // namespace tavorn
