#pragma once

#include "model/PageSummary.h"

#include <QWidget>

namespace tavorn {

class AppState;

// The pages of the selected product whose codes a frame's name cites, as a
// row of outlined chips ("S-7 Pago"); each opens its page. Without a cited
// page the row is hidden and takes no space.
class SpecChips final : public QWidget
{
    Q_OBJECT
public:
    SpecChips(AppState &state, const QString &name, QWidget *parent = nullptr);

    const QList<PageSummary> &pages() const { return m_pages; }
    // The chip's text: the code, a space and the title.
    static QString chipText(const PageSummary &page);
    static QString chipHelp(const PageSummary &page);

private:
    QList<PageSummary> m_pages;
};

} // namespace tavorn
