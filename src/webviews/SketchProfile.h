#pragma once

#include "webviews/SketchRequestInterceptor.h"
#include "webviews/SketchScheme.h"

#include <QWebEngineProfile>

#include <memory>

namespace tavorn {

// The web profile every sketch view shares: off the record (no cache,
// cookies or storage on disk), content JavaScript off, the documents served
// by the sketch scheme, every other request stopped by the interceptor.
// It lives while a sketch view holds it; pages must be deleted before it.
class SketchProfile final
{
public:
    SketchProfile();
    SketchProfile(const SketchProfile &) = delete;
    SketchProfile &operator=(const SketchProfile &) = delete;

    // The profile of the views alive now, or a new one when there are none.
    static std::shared_ptr<SketchProfile> shared();

    QWebEngineProfile &profile() { return m_profile; }
    SketchScheme &scheme() { return m_scheme; }
    SketchRequestInterceptor &interceptor() { return m_interceptor; }

private:
    // Made first: the engine set up before any of its objects.
    struct Prepared
    {
        Prepared();
    } m_prepared;
    // The profile goes first: it still uses both while it closes.
    SketchScheme m_scheme;
    SketchRequestInterceptor m_interceptor{m_scheme};
    QWebEngineProfile m_profile;
};

} // namespace tavorn
