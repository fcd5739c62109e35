/*
 * Keeps documents in memory under random addresses and answers the engine's requests for them. An
 * address from publish() works until withdraw() removes it; later requests for it are denied.
 */
#include "SketchScheme.h"

#include "webengine/WebEngineSetup.h"

#include <QBuffer>
#include <QUuid>
#include <QWebEngineUrlRequestJob>

using namespace Qt::StringLiterals;

namespace tavorn {

QUrl SketchScheme::publish(const QString &document)
{
    QUrl address;
    address.setScheme(QString::fromLatin1(WebEngineSetup::documentScheme));
    address.setPath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Stored as UTF-8 to match the charset named in the reply.
    m_documents.insert(address, document.toUtf8());
    return address;
}

void SketchScheme::withdraw(const QUrl &address)
{
    m_documents.remove(address);
}

bool SketchScheme::holds(const QUrl &address) const
{
    return m_documents.contains(address);
}

void SketchScheme::requestStarted(QWebEngineUrlRequestJob *job)
{
    const auto document = m_documents.constFind(job->requestUrl());
    if (document == m_documents.cend() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The job owns the buffer; the bytes are shared, not copied.
    auto *body = new QBuffer(job);
    // Sharing also lets an answer already started keep its bytes if the document is withdrawn
    // meanwhile.
    body->setData(*document);
    body->open(QIODevice::ReadOnly);
    job->reply("text/html;charset=utf-8", body);
}

} // namespace tavorn
