/*
 * Collects the unticked tasks from the question sections of the selected product's specs. The
 * specs are filtered and sorted first, then each is read line by line, with inSection following
 * the last heading seen. Without a store or a selected product the list is empty.
 */
#include "home/OpenQuestion.h"

#include "app/AppState.h"
#include "platform/Text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

bool isHeading(const QString &line)
{
    return line.startsWith(u'#');
}

} // namespace

QList<OpenQuestion> openQuestions(const AppState &state)
{
    const LocalStore *store = state.store();
    const std::optional<QUuid> &productID = state.selectedProductID();
    if (!store || !productID)
        return {};
    QList<const LocalPage *> specs;
    for (const LocalPage &page : store->pages()) {
        if (page.productID == *productID && page.kind == PageKind::spec && page.status != PageStatus::launched
            && !page.status.isIdea())
            specs.append(&page);
    }
    std::stable_sort(specs.begin(), specs.end(),
                     [](const LocalPage *a, const LocalPage *b) { return a->editedAt > b->editedAt; });

    const QString taskMark = u"- [ ]"_s;
    QList<OpenQuestion> result;
    for (const LocalPage *page : std::as_const(specs)) {
        bool inSection = false;
        std::optional<PageSummary> summary;
        for (const QString &rawLine : page->content.split(u'\n')) {
            const QString line = Text::trimBlanks(rawLine);
            // A heading of whatever level ends the section, unless it holds the phrase itself in
            // upper or lower case.
            if (isHeading(line)) {
                inSection = line.contains(u"preguntas abiertas"_s, Qt::CaseInsensitive);
                continue;
            }
            if (!inSection || !line.startsWith(taskMark))
                continue;
            // "- [ ] Precio" gives "Precio"; a bare "- [ ]" leaves nothing and is skipped, and "-
            // [x]" has already failed the prefix test.
            const QString question = Text::trimBlanks(QStringView(line).mid(taskMark.size()));
            if (question.isEmpty())
                continue;
            if (!summary)
                summary = page->summary();
            result.append({*summary, question});
        }
    }
    return result;
}

} // namespace tavorn
