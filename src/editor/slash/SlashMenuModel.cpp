/*
 * Keeps the typed query, the highlighted row and the page's modules, and derives the visible list
 * from them afresh in items(), so a listener to changed() has to read the list again.
 */
#include "editor/slash/SlashMenuModel.h"

#include "platform/Text.h"

namespace tavorn {

void SlashMenuModel::setQuery(const QString &query)
{
    m_query = query;
    m_selection = 0;
    Q_EMIT changed();
}

void SlashMenuModel::setSelection(int selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT changed();
}

void SlashMenuModel::setModules(QList<PageModule> modules)
{
    m_modules = std::move(modules);
    Q_EMIT changed();
}

QString SlashMenuModel::fold(const QString &text)
{
    return Text::trimBlanks(Text::fold(text));
}

QList<SlashItem> SlashMenuModel::items() const
{
    QList<SlashItem> all;
    for (const PageModule &module : m_modules)
        all.append(SlashItem::module(module));
    all.append(SlashItem::all());
    const QString q = fold(m_query);
    if (q.isEmpty())
        return all;
    QList<SlashItem> kept;
    for (const SlashItem &item : std::as_const(all)) {
        // Both sides go through fold(), so case and accents can't prevent a match; the space keeps
        // the title's last word apart from the first keyword.
        if (fold(item.title + u' ' + item.keywords).contains(q))
            kept.append(item);
    }
    return kept;
}

} // namespace tavorn
