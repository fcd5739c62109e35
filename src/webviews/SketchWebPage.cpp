#include "SketchWebPage.h"

#include <QColor>

namespace tavorn {

SketchWebPage::SketchWebPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    // Transparent wherever the document draws nothing.
    setBackgroundColor(Qt::transparent);
}

void SketchWebPage::open(const QUrl &address)
{
    m_document = address;
    load(address);
}

bool SketchWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // A load started by the application arrives as typed.
    return isMainFrame && type == NavigationTypeTyped && url == m_document;
}

} // namespace tavorn
