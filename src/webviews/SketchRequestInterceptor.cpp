/*
 * Lets a request through when it is a typed main-frame load of an address the scheme holds, or
 * inline data outside a frame; the rest is blocked and announced with a signal.
 */
#include "SketchRequestInterceptor.h"

#include "webviews/SketchScheme.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

bool isFrame(QWebEngineUrlRequestInfo::ResourceType type)
{
    return type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        || type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
}

} // namespace

SketchRequestInterceptor::SketchRequestInterceptor(const SketchScheme &scheme, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), m_scheme(scheme)
{ }

void SketchRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl address = info.requestUrl();
    const bool ownDocument = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        && info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeTyped && m_scheme.holds(address);
    // A data: image inside the document passes, while a data: page in an iframe is blocked.
    const bool inlineData = address.scheme() == u"data"_s && !isFrame(info.resourceType());
    if (ownDocument || inlineData)
        return;
    info.block(true);
    Q_EMIT blocked(address);
}

} // namespace tavorn
