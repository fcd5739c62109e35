#pragma once

#include "model/PageSummary.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

namespace tavorn {

// Picks a page to link to by typing part of its title, kind, code or area.
class PageLinkSearch final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int shownWithoutQuery = 30;

    // Newest first; without a query only the first 30.
    static QList<PageSummary> results(QList<PageSummary> pages, const QString &query);

    PageLinkSearch(const QString &title, QList<PageSummary> pages, QWidget *parent = nullptr);

    QLineEdit *queryField() const { return m_query; }
    QList<PageSummary> shownResults() const { return m_results; }
    void choose(int row);

Q_SIGNALS:
    void pageSelected(const tavorn::PageSummary &page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QList<PageSummary> m_pages;
    QList<PageSummary> m_results;
    QLineEdit *m_query;
    QListWidget *m_list;
};

} // namespace tavorn
