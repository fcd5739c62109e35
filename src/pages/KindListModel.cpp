/*
 * Prepares the list of one page kind: filters and sorts the pages once, then splits them into
 * sections by status. The texts and key hints around that list also come from here, so the screens
 * showing them use the same wording.
 */
#include "pages/KindListModel.h"

#include "app/AppState.h"

#include <QKeySequence>

using namespace Qt::StringLiterals;

namespace tavorn {

KindListModel KindListModel::of(const AppState &state, PageKind kind)
{
    KindListModel model;
    model.kind = kind;
    // The count covers all pages left by the filter, before they are split by status.
    const QList<PageSummary> pages = kindPages(state.pages(), kind);
    model.count = int(pages.size());
    // Sections follow the kind's own order of statuses. Each pass walks the sorted list, so pages
    // inside a section stay newest first, and a status without pages gets no section.
    for (const PageStatus status : kind.statuses()) {
        PageListSection section{status.label(), status, std::nullopt, {}};
        for (const PageSummary &page : pages) {
            if (page.status == status)
                section.pages.append(page);
        }
        if (!section.pages.isEmpty())
            model.sections.append(section);
    }
    return model;
}

QList<PageSummary> KindListModel::kindPages(const QList<PageSummary> &pages, PageKind kind)
{
    QList<PageSummary> result;
    for (const PageSummary &page : pages) {
        // Pages in the reserved areas are left out here, so they appear neither in the count nor
        // in a section.
        if (page.kind == kind && !isReservedArea(page.area))
            result.append(page);
    }
    return newestEditFirst(std::move(result));
}

bool KindListModel::isReservedArea(const std::optional<QString> &area)
{
    // A page without an area is compared as an empty name.
    const QString name = area.value_or(QString());
    return name == AppState::researchArea || name == AppState::sketchArea;
}

QString KindListModel::newPageTitle() const
{
    return u"Nueva %1"_s.arg(kind.label().toLower());
}

QString KindListModel::newPageTooltip() const
{
    return u"Crear una página de tipo %1 con su plantilla"_s.arg(kind.label());
}

QString KindListModel::emptyTitle() const
{
    return u"Aún no hay %1"_s.arg(kind.plural().toLower());
}

QString KindListModel::ideaTooltip()
{
    return u"Una spec corta para no olvidarla (%1)"_s.arg(newIdeaKeys());
}

// Written as the menus and every other hint write them ("Ctrl"), not in Qt's
// Spanish key names ("Control").
QString KindListModel::newPageKeys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::PortableText);
}

QString KindListModel::newIdeaKeys()
{
    // Gives "Ctrl+Alt+N". This is text for hints only; nothing here registers a shortcut.
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N).toString(QKeySequence::PortableText);
}

} // namespace tavorn
