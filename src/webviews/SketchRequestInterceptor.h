#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace tavorn {

class SketchScheme;

// Sketch HTML is written by an AI: of everything a sketch asks for, only the
// load of a document the sketch scheme holds, started by its view, goes
// through. Images, styles, fonts, frames, icons, prefetches, refreshes,
// links and forms reach nothing, local or remote. (data: addresses inside
// the document never leave it.)
class SketchRequestInterceptor final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    explicit SketchRequestInterceptor(const SketchScheme &scheme, QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

Q_SIGNALS:
    void blocked(const QUrl &address);

private:
    const SketchScheme &m_scheme;
};

} // namespace tavorn
