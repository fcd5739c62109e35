/*
 * Carries out the editing commands on the Markdown text view: wrapping, links, images, modules and
 * the items of the slash menu. The commands work out the new text and the selection to leave
 * behind, then go through replace, which changes the view and gives it the focus. Positions are
 * character offsets into the text as it was before the change. Without a text view the commands do
 * nothing.
 */
#include "editor/MarkdownEditorController.h"

#include "editor/text/MarkdownTextEdit.h"
#include "platform/Text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

// False means nothing was changed, either for want of a view or because the view refused. Callers
// use it to hold back steps that depend on the edit.
bool MarkdownEditorController::replace(int start, int length, const QString &replacement, TextSelection after)
{
    if (!m_textView || !m_textView->replace(start, length, replacement, after))
        return false;
    if (m_textView->window())
        m_textView->setFocus(Qt::OtherFocusReason);
    return true;
}

void MarkdownEditorController::focus()
{
    if (!m_textView)
        return;
    m_textView->setFocus(Qt::OtherFocusReason);
    m_textView->setSelection({0, 0});
}

void MarkdownEditorController::wrap(const QString &prefix, const std::optional<QString> &suffix)
{
    if (!m_textView)
        return;
    const TextSelection at = m_textView->selection();
    const QString selected = m_textView->text().mid(at.location, at.length);
    // Without a suffix the prefix closes too. The same words stay selected: "**" around 3
    // characters at 4 leaves the selection at 6 with length 3. With nothing selected the cursor
    // ends up between the marks.
    replace(at.location, at.length, prefix + selected + suffix.value_or(prefix),
            {at.location + int(prefix.size()), at.length});
}

void MarkdownEditorController::insertLink(const std::optional<QString> &text, const QString &url)
{
    if (!m_textView)
        return;
    const TextSelection at = m_textView->selection();
    QString label;
    if (text)
        label = *text;
    else
        label = at.length > 0 ? m_textView->text().mid(at.location, at.length) : u"texto"_s;
    const QString head = u'[' + label + u"]("_s;
    const QString link = head + url + u')';
    // With a given text the link is complete and the cursor goes behind it. Otherwise the address
    // is selected, ready to be typed over: "[texto](url)" inserted at 0 selects 3 characters from
    // 8.
    const TextSelection after = text ? TextSelection{at.location + int(link.size()), 0}
                                     : TextSelection{at.location + int(head.size()), int(url.size())};
    replace(at.location, at.length, link, after);
}

void MarkdownEditorController::insertImage(const QString &alt, const QUrl &url)
{
    if (!m_textView)
        return;
    const TextSelection at = m_textView->selection();
    const QString &text = m_textView->text();
    // The image starts on a line of its own, so a break is added unless the cursor is at the start
    // of the text or of a line. The test for 0 comes first, as there is no character before it to
    // read.
    const QString lead = at.location > 0 && text[at.location - 1] != u'\n' ? u"\n"_s : QString();
    // Full encoding turns a space into %20; a bare space would end the address in Markdown.
    const QString line = lead + u"!["_s + alt + u"]("_s + url.toString(QUrl::FullyEncoded) + u")\n"_s;
    replace(at.location, at.length, line, {at.location + int(line.size()), 0});
}

void MarkdownEditorController::insert(const PageModule &module, bool atCursor)
{
    if (!m_textView)
        return;
    const QString text = m_textView->text();
    // A module whose heading is already in the text isn't added twice: the cursor goes to the end
    // of that heading, which is scrolled into view and pointed out.
    if (const auto heading = PageModule::headingRange(module.title, text)) {
        m_textView->setFocus(Qt::OtherFocusReason);
        m_textView->setSelection({int(heading->end()), 0});
        m_textView->ensureCursorVisible();
        m_textView->showFindIndicator({int(heading->location), int(heading->length)});
        return;
    }
    int at = int(text.size());
    if (atCursor && m_textView->hasFocus()) {
        const int caret = m_textView->selection().location;
        // At 0 the search must be skipped: a start of -1 would make lastIndexOf look from the end
        // of the text.
        const int lineStart = caret > 0 ? int(text.lastIndexOf(u'\n', caret - 1)) + 1 : 0;
        int lineEnd = int(text.indexOf(u'\n', caret));
        lineEnd = lineEnd < 0 ? int(text.size()) : lineEnd + 1;
        // On a blank line the section goes right there. Otherwise it goes before the next heading
        // of level 1 or 2, so the current section isn't split; "###" doesn't match, since a space
        // or tab must follow at most two signs.
        if (Text::trimWhitespace(QStringView(text).mid(lineStart, lineEnd - lineStart)).isEmpty()) {
            at = lineStart;
        } else {
            static const QRegularExpression nextHeading(u"(?m)^#{1,2}[ \t]"_s);
            const auto match = nextHeading.match(text, lineEnd);
            at = match.hasMatch() ? int(match.capturedStart()) : int(text.size());
        }
    }
    const QString before = text.left(at);
    const QString after = text.mid(at);
    int breaks = 0;
    while (breaks < before.size() && before[before.size() - 1 - breaks] == u'\n')
        ++breaks;
    // Fills up to two line breaks, which makes one blank line: "abc" gets two, "abc" with one
    // break gets one more, and an empty start gets none.
    const QString pad = before.isEmpty() ? QString() : QString(qMax(0, 2 - breaks), u'\n');
    QString section = module.markdown();
    if (!section.endsWith(u'\n'))
        section += u'\n';
    // One blank line between the section and what follows it: the section
    // ends with its own line break already.
    const QString tail = after.isEmpty() || after.startsWith(u'\n') ? QString() : u"\n"_s;
    const QString firstBodyLine = module.body.section(u'\n', 0, 0);
    // Puts the cursor at the end of the first body line, counting three characters before the
    // title and one break after it. At 10 without padding, a title of 5 and a first line of 2 give
    // 10 + 3 + 5 + 1 + 2 = 21.
    const int caret = at + int(pad.size() + 3 + module.title.size() + 1 + firstBodyLine.size());
    if (replace(at, 0, pad + section + tail, {caret, 0}))
        m_textView->ensureCursorVisible();
}

void MarkdownEditorController::apply(const SlashItem &item, TextSelection range)
{
    if (!m_textView)
        return;
    const int start = range.location;
    if (const auto *prefix = std::get_if<SlashItem::Prefix>(&item.action)) {
        replace(start, range.length, prefix->text, {start + int(prefix->text.size()), 0});
    } else if (const auto *block = std::get_if<SlashItem::Block>(&item.action)) {
        replace(start, range.length, block->text, {start + block->cursor, 0});
    } else if (const auto *module = std::get_if<SlashItem::Module>(&item.action)) {
        // The range is removed first, or insert would find it on the line and not see the line as
        // blank. replace also asks for the focus, which insert checks before it uses the cursor.
        replace(start, range.length, QString(), {start, 0});
        insert(module->module, true);
    } else if (std::holds_alternative<SlashItem::Image>(item.action)) {
        // The request goes out only once the range is gone, with the cursor left where it stood.
        if (replace(start, range.length, QString(), {start, 0}))
            Q_EMIT imageRequested();
    } else if (std::holds_alternative<SlashItem::PageLink>(item.action)) {
        if (replace(start, range.length, QString(), {start, 0}))
            Q_EMIT pageLinkRequested();
    }
}

} // namespace tavorn
