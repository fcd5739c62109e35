/*
 * Wraps the Markdown text view in one widget and ties it to the page's controller. Choices in the
 * slash and module menus go to the controller, which edits this same text view, handed to it at
 * the end of the constructor. Edits and pasted images leave as signals, and a clicked link becomes
 * a signal or a call of the opener.
 */
#include "editor/MarkdownTextView.h"

#include "editor/MarkdownLink.h"
#include "editor/slash/SlashMenu.h"
#include "editor/text/MarkdownTextEdit.h"
#include "ui/style/BoxLayouts.h"

#include <QDesktopServices>
#include <QVBoxLayout>

namespace tavorn {

MarkdownTextView::MarkdownTextView(MarkdownEditorController *controller, QWidget *parent)
    : QWidget(parent),
      m_controller(controller),
      m_textView(new MarkdownTextEdit(this)),
      m_opener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    auto *layout = Box::column(this);
    layout->addWidget(m_textView);
    setFocusProxy(m_textView);

    // The controller may be gone before this widget: the menus then get an empty module list and a
    // choice does nothing.
    QPointer<MarkdownEditorController> weak(controller);
    const auto modules = [weak] { return weak ? weak->modules() : QList<PageModule>(); };
    auto *menu = new SlashMenu(m_textView);
    menu->setModules(modules);
    m_textView->setSlashMenu(menu);
    m_textView->setModules(modules);
    connect(menu, &SlashMenu::chosen, this, [weak](const SlashItem &item, TextSelection range) {
        if (weak)
            weak->apply(item, range);
    });
    connect(m_textView, &MarkdownTextEdit::moduleChosen, this, [weak](const PageModule &module) {
        if (weak)
            weak->insert(module, true);
    });
    connect(m_textView, &MarkdownTextEdit::textEdited, this, [this] { Q_EMIT textChanged(m_textView->text()); });
    connect(m_textView, &MarkdownTextEdit::imagesPasted, this, &MarkdownTextView::imagesPasted);
    connect(m_textView, &MarkdownTextEdit::linkActivated, this, &MarkdownTextView::openLink);
    if (controller)
        controller->setTextView(m_textView);
}

QString MarkdownTextView::text() const
{
    return m_textView->text();
}

void MarkdownTextView::setText(const QString &text)
{
    // An owner that hands back the text it just got from textChanged stops here, so typing does
    // not reset the view.
    if (text != m_textView->text())
        m_textView->setText(text);
}

bool MarkdownTextView::opensOutside(const QUrl &url)
{
    return MarkdownLink::opensOutside(url);
}

void MarkdownTextView::openLink(const QString &target)
{
    // Page links stay text: whether one points at a page depends on how
    // its scheme and host are written.
    const QUrl url(target, QUrl::StrictMode);
    // The scheme alone marks a page link. One on neither list, such as file, ends the click
    // without effect.
    if (url.scheme().compare(u"tavorn", Qt::CaseInsensitive) == 0)
        Q_EMIT pageLinkActivated(target);
    else if (opensOutside(url) && m_opener)
        m_opener(url);
}

} // namespace tavorn
