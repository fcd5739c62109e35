#pragma once

#include <QByteArray>
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace tavorn {

// Serves the documents of the sketch views from memory, each under an
// address of its own that nobody can guess ("tavorn-document:<random
// uuid>"), for as long as its view shows it. Only GET requests of an address
// it holds get an answer.
class SketchScheme final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // A new address serving `document`.
    QUrl publish(const QString &document);
    void withdraw(const QUrl &address);
    bool holds(const QUrl &address) const;

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QHash<QUrl, QByteArray> m_documents;
};

} // namespace tavorn
