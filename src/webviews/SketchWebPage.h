#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace tavorn {

// The page of a sketch view: it loads the one document its view hands it
// and refuses every other navigation (links, forms, refreshes, frames,
// reloads, back and forward, new windows).
class SketchWebPage final : public QWebEnginePage
{
    Q_OBJECT
public:
    SketchWebPage(QWebEngineProfile *profile, QObject *parent);

    // Loads the document at `address` (of the sketch scheme).
    void open(const QUrl &address);
    QUrl document() const { return m_document; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }

private:
    QUrl m_document;
};

} // namespace tavorn
