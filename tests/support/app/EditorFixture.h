#pragma once

#include "editor/MarkdownEditorController.h"
#include "editor/MarkdownTextView.h"
#include "editor/text/MarkdownTextEdit.h"

#include <QApplication>
#include <QTest>

namespace tavorn::test {

// A shown, focused editor: the page's controller, the bridge and its text
// view, in a window of 700 × 500.
struct EditorFixture
{
    MarkdownEditorController controller;
    QWidget window;
    MarkdownTextView *editor = new MarkdownTextView(&controller, &window);

    EditorFixture()
    {
        window.resize(700, 500);
        editor->setGeometry(0, 0, 700, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        view()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }

    MarkdownTextEdit *view() const { return editor->textView(); }

    // "‸" marks the caret in a text.
    void load(QString text)
    {
        const int caret = int(text.indexOf(u'‸'));
        text.remove(u'‸');
        view()->setText(text);
        view()->setSelection({qMax(0, caret), 0});
        QCoreApplication::processEvents();
    }

    QString withCaret() const
    {
        QString text = view()->text();
        const TextSelection at = view()->selection();
        if (at.length == 0)
            text.insert(at.location, u'‸');
        return text;
    }
};

} // namespace tavorn::test
