#pragma once

#include "editor/MarkdownEditorController.h"
#include "editor/text/ImagePayload.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tavorn {

class MarkdownTextEdit;

// The page's Markdown editor as one widget: the styled text view with its
// slash menu and module menu wired to the page's controller, the text kept
// in step with its owner in both directions without echoes, and clicked
// links routed: page links to the application, web and mail links to the
// desktop, anything else nowhere.
class MarkdownTextView final : public QWidget
{
    Q_OBJECT

public:
    explicit MarkdownTextView(MarkdownEditorController *controller, QWidget *parent = nullptr);

    QString text() const;
    // From the owner: replaces the text when it differs, without textChanged.
    void setText(const QString &text);
    MarkdownTextEdit *textView() const { return m_textView; }

    // Only http, https and mailto leave the application.
    static bool opensOutside(const QUrl &url);
    // Opens an outside link (the desktop's handler unless a test says
    // otherwise).
    void setLinkOpener(std::function<void(const QUrl &)> opener) { m_opener = std::move(opener); }

Q_SIGNALS:
    // The text as the person changed it, once per change.
    void textChanged(const QString &text);
    void imagesPasted(const QList<tavorn::ImagePayload> &images);
    // A click on a tavorn:// link.
    void pageLinkActivated(const QString &link);

private:
    void openLink(const QString &target);

    QPointer<MarkdownEditorController> m_controller;
    MarkdownTextEdit *m_textView;
    std::function<void(const QUrl &)> m_opener;
};

} // namespace tavorn
