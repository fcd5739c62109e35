/*
 * Filters a fixed set of pages as the user types and emits the one picked. Each edit of the query
 * runs refresh, which recomputes m_results and rebuilds the list from it in the same order. A list
 * row is therefore also an index into m_results, and choose relies on that for both mouse and
 * keyboard. The keyboard focus starts in the query field, whose arrow and Return keys are
 * intercepted to drive the list.
 */
#include "editor/PageLinkSearch.h"

#include "editor/EditorWidgets.h"
#include "ui/KindIcon.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace tavorn {

namespace {

// Ignores case by the default locale's rules, but accents count: "pagina" does not find "Página".
bool containsText(const QString &text, const QString &query)
{
    return QLocale().toLower(text).contains(QLocale().toLower(query));
}

} // namespace

QList<PageSummary> PageLinkSearch::results(QList<PageSummary> pages, const QString &query)
{
    // The list arrives by value, so sorting leaves the caller's order alone; pages edited at the
    // same moment keep their relative order.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const PageSummary &a, const PageSummary &b) { return a.editedAt > b.editedAt; });
    const QString q = query.trimmed();
    if (q.isEmpty())
        return pages.mid(0, shownWithoutQuery);
    QList<PageSummary> found;
    for (const PageSummary &page : std::as_const(pages)) {
        // Title, kind and area match on any part, but the code must match whole: "12" does not
        // find a page by a code such as "A-12". A page without a code compares as empty text,
        // which never equals the non-empty query.
        if (containsText(page.title, q) || containsText(page.kind.label(), q) ||
            page.code().value_or(QString()).compare(q, Qt::CaseInsensitive) == 0 ||
            (page.area && containsText(*page.area, q)))
            found.append(page);
    }
    return found;
}

PageLinkSearch::PageLinkSearch(const QString &title, QList<PageSummary> pages, QWidget *parent)
    : QDialog(parent), m_pages(std::move(pages))
{
    setWindowTitle(title);
    setModal(true);
    resize(560, 404);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    m_query = new QLineEdit(this);
    m_query->setPlaceholderText(title);
    m_query->setFont(Theme::font(15));
    m_query->installEventFilter(this);
    column->addWidget(m_query);
    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_list, 1);
    column->addWidget(EditorWidgets::label(u"↑↓ moverte · ↵ abrir · esc cerrar"_qs, Theme::textFaint, 11, this));
    connect(m_query, &QLineEdit::textChanged, this, &PageLinkSearch::refresh);
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    refresh();
    m_query->setFocus();
}

void PageLinkSearch::choose(int row)
{
    // Also covers the "Ninguna página" row: it is row 0 while m_results is empty, so activating it
    // emits nothing.
    if (row < 0 || row >= m_results.size())
        return;
    Q_EMIT pageSelected(m_results.at(row));
}

bool PageLinkSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_query && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int row = m_list->currentRow();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // Stops at the ends instead of wrapping: with three results, Down on row 2 gives
            // qBound(0, 3, 2) = 2.
            const int next = qBound(0, row + (key == Qt::Key_Down ? 1 : -1), int(m_results.size()) - 1);
            m_list->setCurrentRow(next);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PageLinkSearch::refresh()
{
    m_results = results(m_pages, m_query->text());
    m_list->clear();
    for (const PageSummary &page : std::as_const(m_results)) {
        const QString code = page.code().value_or(QString());
        auto *item = new QListWidgetItem(KindIcon::icon(page.kind), code.isEmpty() ? page.title : code + u"  "_qs + page.title);
        m_list->addItem(item);
    }
    // This row only informs and has no entry in m_results, so no row is made current below.
    if (m_results.isEmpty())
        m_list->addItem(u"Ninguna página con ese título."_qs);
    m_list->setCurrentRow(m_results.isEmpty() ? -1 : 0);
}

} // namespace tavorn
