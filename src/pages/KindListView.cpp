/*
 * Draws the screen listing one kind's pages, by taking a KindListModel from the application state
 * and building the header, sections and empty state from it. The constructor and setKind() store
 * m_kind and then call the inherited refresh(), which runs rebuild(); the base screen also
 * schedules that refresh when the store changes. Nothing is patched in place: each rebuild makes
 * new widgets and hands them to setHeader(), the section list and setEmpty().
 */
#include "pages/KindListView.h"

#include "app/AppState.h"
#include "pages/HintedButton.h"
#include "pages/KindListModel.h"
#include "pages/ListEmpty.h"
#include "pages/ListHeader.h"
#include "pages/ListSectionHeader.h"
#include "pages/ListText.h"
#include "pages/PageListRow.h"
#include "pages/SectionedList.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/KindIcon.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

KindListView::KindListView(AppState &state, PageKind kind, QWidget *parent)
    : PageListScreen(state, parent), m_kind(kind)
{
    // Called here because the base constructor could not run this class's rebuild(); by now
    // m_kind, which rebuild() reads, is set.
    refresh();
}

void KindListView::setKind(PageKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    refresh();
}

QWidget *KindListView::headerActions(const KindListModel &model)
{
    auto *actions = new QWidget;
    auto *row = Box::row(actions, 8);
    if (model.offersIdea()) {
        auto *idea = new StyledButton(QuietButtonStyle(false), u"Apuntar una idea"_s, actions);
        idea->setObjectName(u"newIdea"_s);
        idea->setToolTip(KindListModel::ideaTooltip());
        connect(idea, &QAbstractButton::clicked, this,
                [this] { state().createPage(PageKind::spec, std::nullopt, PageStatus::research, QString()); });
        row->addWidget(idea);
    }
    auto *create = hintedButton(model.newPageTitle(), KindListModel::newPageKeys(), actions);
    create->setObjectName(u"newPage"_s);
    create->setToolTip(model.newPageTooltip());
    // The kind is read when the button is clicked, not when it is built.
    connect(create, &QAbstractButton::clicked, this, [this] { state().createPage(m_kind); });
    row->addWidget(create);
    return actions;
}

void KindListView::rebuild()
{
    // One snapshot feeds the count, the sections and the empty state, so they agree within a
    // rebuild.
    const KindListModel model = KindListModel::of(state(), m_kind);

    auto *title = new QWidget;
    auto *titleRow = Box::row(title, 10);
    titleRow->addWidget(new KindIcon(m_kind, 16, title));
    titleRow->addWidget(ListHeader::titleText(m_kind.plural(), title));
    setHeader(new ListHeader(model.count, title, headerActions(model)));

    SectionedList *sections = list();
    sections->clear();
    for (const PageListSection &section : model.sections) {
        auto *heading
            = new ListSectionHeader(section.title, int(section.pages.size()), new StatusIcon(*section.status));
        QList<QWidget *> rows;
        for (const PageSummary &page : section.pages)
            rows.append(new PageListRow(state(), page, true));
        sections->addSection(heading, rows);
    }
    sections->finish();

    // With pages, dropping the empty state also shows the list again; with none, setEmpty() hides
    // the list and offers a create button.
    if (model.count > 0) {
        setEmpty(nullptr);
        return;
    }
    auto *create = new StyledButton(QuietButtonStyle(true), model.newPageTitle());
    create->setObjectName(u"emptyNewPage"_s);
    create->setToolTip(model.newPageTooltip());
    connect(create, &QAbstractButton::clicked, this, [this] { state().createPage(m_kind); });
    setEmpty(new ListEmpty(model.emptyTitle(), model.emptyDetail(), new KindIcon(m_kind, 28), create));
}

} // namespace tavorn
