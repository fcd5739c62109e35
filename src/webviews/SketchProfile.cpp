/*
 * Sets up a web profile that caches in memory, keeps no cookies on disk, answers document
 * addresses through the scheme handler and passes requests to the interceptor. Views alive
 * together get the same profile from shared(), and the engine's one-time preparation runs before
 * the profile is made.
 */
#include "SketchProfile.h"

#include "webengine/WebEngineSetup.h"
#include "webviews/WebEngineStart.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineSettings>

namespace tavorn {

SketchProfile::Prepared::Prepared()
{
    WebEngineStart::prepare();
}

SketchProfile::SketchProfile()
{
    m_profile.setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile.setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile.setSpellCheckEnabled(false);
    // The profile owns neither the handler nor the interceptor, so both must outlive it.
    m_profile.installUrlSchemeHandler(WebEngineSetup::documentScheme, &m_scheme);
    m_profile.setUrlRequestInterceptor(&m_interceptor);
    QWebEngineSettings *settings = m_profile.settings();
    // This covers the page's own world only; the view's pin and scroll scripts run in the
    // application world.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // A download would write the sketch's bytes to disk.
    QObject::connect(&m_profile, &QWebEngineProfile::downloadRequested, &m_profile,
                     [](QWebEngineDownloadRequest *download) { download->cancel(); });
}

std::shared_ptr<SketchProfile> SketchProfile::shared()
{
    // Weak, so this keeps no profile alive: two views open together share one, and a view opened
    // after both are gone gets a new one with no documents.
    static std::weak_ptr<SketchProfile> current;
    if (std::shared_ptr<SketchProfile> alive = current.lock())
        return alive;
    auto made = std::make_shared<SketchProfile>();
    current = made;
    return made;
}

} // namespace tavorn
