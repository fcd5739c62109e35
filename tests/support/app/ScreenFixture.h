#pragma once

#include "StateFixture.h"
#include "editor/DocumentColumn.h"
#include "editor/EditorHeader.h"
#include "editor/MarkdownTextView.h"
#include "editor/PageDraft.h"
#include "editor/PageEditorView.h"
#include "editor/text/MarkdownTextEdit.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// An editor screen of one stored page, shown in a window of 1100 × 700, on
// a manual clock and without a backend.
struct ScreenFixture
{
    StateFixture f;
    Product product = f.openWithProduct(u"Tavorn"_s);
    LocalPage page;
    QWidget window;
    std::unique_ptr<PageEditorView> view;

    explicit ScreenFixture(PageKind kind = PageKind::doc, const QString &title = u"Notas"_s,
                           const QString &content = u"uno"_s)
    {
        page = f.addPage(product.id, kind, title);
        page.content = content;
        f.state.store()->put(page);
        window.resize(1100, 700);
    }

    PageEditorView &open(const std::optional<QUuid> &id = std::nullopt)
    {
        view = std::make_unique<PageEditorView>(f.state, id.value_or(page.id), &window);
        view->setGeometry(0, 0, 1100, 700);
        view->show();
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        return *view;
    }

    void close() { view.reset(); }

    MarkdownTextEdit *text() const { return view->column()->editor()->textView(); }

    // Keys typed at the end of the text.
    void type(const QString &keys)
    {
        text()->setFocus(Qt::OtherFocusReason);
        text()->setSelection({int(text()->text().size()), 0});
        QTest::keyClicks(text(), keys);
        QCoreApplication::processEvents();
    }

    LocalPage stored() const { return f.page(page.id); }

    // The store's copy changed by another device, as a sync reports it.
    void changeFromOutside(const QString &content)
    {
        LocalPage remote = stored();
        remote.content = content;
        f.state.store()->put(remote);
        f.state.noteRemoteChange(page.id);
        QCoreApplication::processEvents();
    }
};

} // namespace tavorn::test
