/*
 * Opens, filters and closes the "/" menu according to the text around the caret. update finds the
 * typed range, feeds the rest of it to the model as the query and shows, moves or hides the popup.
 * Keys arrive through handle, which declines them while the popup is hidden. Picks by key and
 * those signalled by the model both end in choose, which emits the item with the range stored by
 * the last update.
 */
#include "editor/slash/SlashMenu.h"

#include "editor/slash/SlashMenuView.h"
#include "editor/text/MarkdownKeys.h"
#include "editor/text/MarkdownTextEdit.h"
#include "platform/Text.h"

namespace tavorn {

SlashMenu::SlashMenu(MarkdownTextEdit *view) : QObject(view), m_view(view)
{
    connect(&m_model, &SlashMenuModel::chosen, this, &SlashMenu::choose);
}

SlashMenu::~SlashMenu()
{
    delete m_popup;
}

bool SlashMenu::isShown() const
{
    return m_popup && m_popup->isVisible();
}

std::optional<TextSelection> SlashMenu::slashRange(const QString &text, TextSelection selection,
                                                   const std::function<bool(int)> &inCode)
{
    if (selection.length != 0)
        return std::nullopt;
    const int caret = selection.location;
    const auto [start, end] = MarkdownKeys::paragraphAt(text, caret);
    const QStringView before = QStringView(text).mid(start, caret - start);
    const QStringView after = QStringView(text).mid(caret, end - caret);
    // The 24 include the slash, leaving 23 for the query.
    if (!before.startsWith(u'/') || before.contains(u'\n') || Text::graphemeCount(before) > 24)
        return std::nullopt;
    if (!after.isEmpty())
        return std::nullopt;
    if (!text.isEmpty() && start < text.size() && inCode && inCode(start))
        return std::nullopt;
    return TextSelection{start, int(before.size())};
}

void SlashMenu::update()
{
    if (!m_view) {
        close();
        return;
    }
    const auto found
        = slashRange(m_view->text(), m_view->selection(), [this](int position) { return m_view->isInCode(position); });
    if (!found) {
        close();
        return;
    }
    const QString text = m_view->text();
    // Modules are gathered only while the popup is hidden, so the choice stays the same during
    // typing; those already present in the text are left out.
    if (!isShown()) {
        QList<PageModule> missing;
        for (const PageModule &module : m_modules()) {
            if (!module.isPresent(text))
                missing.append(module);
        }
        m_model.setModules(missing);
    }
    // Drops the slash: for "/tab" at 10 with length 4 this takes 3 characters from 11, "tab".
    m_model.setQuery(text.mid(found->location + 1, found->length - 1));
    m_range = found;
    // Hides without closing: the range is kept, and deleting a mistyped letter brings the menu
    // back on the next update.
    if (m_model.items().isEmpty()) {
        if (m_popup)
            m_popup->hide();
        return;
    }
    if (!isShown())
        show();
    else
        m_popup->place(m_view->rangeRect(*m_range));
}

void SlashMenu::close()
{
    m_range.reset();
    if (m_popup)
        m_popup->hide();
}

void SlashMenu::show()
{
    if (!m_view)
        return;
    if (!m_popup)
        m_popup = new SlashMenuView(&m_model, m_view);
    m_popup->place(m_view->rangeRect(*m_range));
    m_popup->show();
    m_popup->raise();
    // Focus returns to the text so that typing goes on filtering the menu.
    m_view->setFocus();
}

bool SlashMenu::handle(Command command)
{
    if (!isShown())
        return false;
    const QList<SlashItem> items = m_model.items();
    const int n = int(items.size());
    switch (command) {
    case Command::down:
        // Both directions wrap: with 5 items, Up from 0 gives (0 + 5 - 1) % 5 = 4. qMax avoids a
        // division by zero when there are none.
        m_model.setSelection((m_model.selection() + 1) % qMax(n, 1));
        return true;
    case Command::up:
        m_model.setSelection((m_model.selection() + n - 1) % qMax(n, 1));
        return true;
    case Command::accept:
        if (m_model.selection() >= 0 && m_model.selection() < n && m_range)
            choose(items[m_model.selection()]);
        // Consumed even when nothing could be chosen, so the key does not alter the text under an
        // open menu.
        return true;
    case Command::cancel:
        close();
        return true;
    }
    return false;
}

void SlashMenu::choose(const SlashItem &item)
{
    if (!m_range)
        return;
    // Copied first because close resets m_range. Closing before the signal means that receivers
    // editing the text find the menu already gone.
    const TextSelection range = *m_range;
    close();
    Q_EMIT chosen(item, range);
}

} // namespace tavorn
