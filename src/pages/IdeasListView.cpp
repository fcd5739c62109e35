/*
 * Draws the ideas of the state as a header with their count, followed by one untitled section of
 * rows or, with no ideas, a notice with its own button. Each `rebuild` makes these widgets anew
 * from a single reading of the state, so the count and the rows agree. Both buttons lead to
 * `createIdea`.
 */
#include "pages/IdeasListView.h"

#include "app/AppState.h"
#include "pages/HintedButton.h"
#include "pages/KindListModel.h"
#include "pages/ListEmpty.h"
#include "pages/ListHeader.h"
#include "pages/ListText.h"
#include "pages/PageListRow.h"
#include "pages/SectionedList.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

IdeasListView::IdeasListView(AppState &state, QWidget *parent) : PageListScreen(state, parent)
{
    // Called from this constructor because a virtual call made while the base is being constructed
    // would not reach this class's `rebuild`.
    refresh();
}

QString IdeasListView::ideaTooltip()
{
    return u"Una spec corta para no olvidarla; cuando la trabajes pasa a borrador"_s;
}

QString IdeasListView::emptyTitle()
{
    return u"Sin ideas apuntadas"_s;
}

QString IdeasListView::emptyDetail()
{
    return u"Apunta lo que se te ocurra. Cuando la trabajes, pásala a «Borrador» y será una spec."_s;
}

void IdeasListView::createIdea()
{
    // An idea has no kind of its own: it is a spec created in the research status.
    state().createPage(PageKind::spec, std::nullopt, PageStatus::research, QString());
}

void IdeasListView::rebuild()
{
    const QList<PageSummary> ideas = state().ideas();

    auto *title = new QWidget;
    auto *titleRow = Box::row(title, 10);
    titleRow->addWidget(new SymbolView(u"lightbulb"_s, 13, Theme::textMuted, title));
    titleRow->addWidget(ListHeader::titleText(u"Ideas"_s, title));
    auto *create = hintedButton(u"Apuntar una idea"_s, KindListModel::newIdeaKeys(), nullptr);
    create->setObjectName(u"newIdea"_s);
    create->setToolTip(ideaTooltip());
    connect(create, &QAbstractButton::clicked, this, &IdeasListView::createIdea);
    setHeader(new ListHeader(int(ideas.size()), title, create));

    SectionedList *rows = list();
    rows->clear();
    QList<QWidget *> ideaRows;
    for (const PageSummary &idea : ideas)
        ideaRows.append(new PageListRow(state(), idea, true));
    // No section is added for an empty list, but `finish` still closes the round that `clear`
    // began.
    if (!ideaRows.isEmpty())
        rows->addSection(nullptr, ideaRows);
    rows->finish();

    if (!ideas.isEmpty()) {
        // A null widget means no notice; returning here avoids building one that would not be
        // shown.
        setEmpty(nullptr);
        return;
    }
    auto *emptyCreate = new StyledButton(QuietButtonStyle(true), u"Apuntar una idea"_s);
    // The header's button exists at the same time with the same text, so the two have different
    // object names to be told apart.
    emptyCreate->setObjectName(u"emptyNewIdea"_s);
    connect(emptyCreate, &QAbstractButton::clicked, this, &IdeasListView::createIdea);
    setEmpty(
        new ListEmpty(emptyTitle(), emptyDetail(), new SymbolView(u"lightbulb"_s, 24, Theme::textFaint), emptyCreate));
}

} // namespace tavorn
