#pragma once

#include "editor/slash/SlashItem.h"
#include "editor/text/TextSelection.h"
#include "model/PageModule.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace tavorn {

using namespace Qt::StringLiterals;

class MarkdownTextEdit;

// The command handle of the open page: formatting, links, images, modules
// and slash items change the text through the text view's undoable path,
// leave a defined selection and keep the keyboard focus in the text. Without
// a text view every command does nothing.
class MarkdownEditorController final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void setTextView(MarkdownTextEdit *view) { m_textView = view; }
    MarkdownTextEdit *textView() const { return m_textView; }

    // The modules that may be added to the page.
    std::function<QList<PageModule>()> modules = [] { return QList<PageModule>(); };

    // The text view takes the focus; caret at the start.
    void focus();
    // The selection between prefix and suffix (the prefix again when absent),
    // still selected.
    void wrap(const QString &prefix, const std::optional<QString> &suffix = std::nullopt);
    // A link in place of the selection; without a text, the address is
    // selected so that typing replaces it.
    void insertLink(const std::optional<QString> &text = std::nullopt, const QString &url = u"https://"_s);
    // The module's section after the current one (or at the end), or the caret
    // to its heading when the page has it already.
    void insert(const PageModule &module, bool atCursor);
    // An image line of its own in place of the selection.
    void insertImage(const QString &alt, const QUrl &url);
    // A slash item chosen for the typed "/query" at range.
    void apply(const SlashItem &item, TextSelection range);

Q_SIGNALS:
    // The slash items that need a choice of the person.
    void imageRequested();
    void pageLinkRequested();

private:
    bool replace(int start, int length, const QString &replacement, TextSelection after);

    QPointer<MarkdownTextEdit> m_textView;
};

} // namespace tavorn
