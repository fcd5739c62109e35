// The Anthropic API stand-in, as a client of the real API would see it.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "ServiceStubs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace tavorn::servicestubs;

class AnthropicStubTest : public QObject
{
    Q_OBJECT

    ServiceStubs m_stubs;
    QNetworkAccessManager m_network;

    struct Answer
    {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
    };

    Answer call(const QByteArray &method, const QString &path, const QByteArray &body = {},
                const QByteArray &key = "sk-ant-test")
    {
        QNetworkRequest request(QUrl(m_stubs.baseUrl(u"anthropic"_s).toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!key.isEmpty())
            request.setRawHeader("x-api-key", key);
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(5000);
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    }

    static QByteArray messageBody(bool stream)
    {
        return QJsonDocument(QJsonObject{{u"model"_s, u"claude-sonnet-4-5"_s},
                                         {u"max_tokens"_s, 100},
                                         {u"stream"_s, stream},
                                         {u"messages"_s,
                                          QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"Hola"_s}}}}})
            .toJson();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_stubs.start()); }

    void scriptedTurns()
    {
        m_stubs.anthropic().setScript(AnthropicScript::fromJson(
            "{\"turns\": ["
            "{\"content\": [{\"type\": \"text\", \"text\": \"Miro.\"},"
            " {\"type\": \"tool_use\", \"name\": \"list_dir\", \"input\": {\"path\": \".\"}}],"
            " \"usage\": {\"input_tokens\": 120}},"
            "{\"content\": [{\"type\": \"text\", \"text\": \"Hecho.\"}],"
            " \"headers\": {\"anthropic-ratelimit-unified-status\": \"allowed\"}}"
            "]}"));

        const Answer plain = call("POST", u"/v1/messages"_s, messageBody(false));
        QCOMPARE(plain.status, 200);
        const QJsonObject message = QJsonDocument::fromJson(plain.body).object();
        QCOMPARE(message["stop_reason"].toString(), u"tool_use"_s);
        QCOMPARE(message["model"].toString(), u"claude-sonnet-4-5"_s);
        QCOMPARE(message["usage"].toObject(), (QJsonObject{{u"input_tokens"_s, 120}, {u"output_tokens"_s, 5}}));
        const QJsonObject tool = message["content"][1].toObject();
        QCOMPARE(tool["name"].toString(), u"list_dir"_s);
        QVERIFY(tool["id"].toString().startsWith(u"toolu_"_s));
        QCOMPARE(tool["input"].toObject(), (QJsonObject{{u"path"_s, u"."_s}}));

        const Answer streamed = call("POST", u"/v1/messages?beta=true"_s, messageBody(true));
        QCOMPARE(streamed.status, 200);
        QVERIFY(streamed.contentType.startsWith("text/event-stream"));
        QStringList names;
        QString text;
        for (const QByteArray &block : streamed.body.split('\n')) {
            if (block.startsWith("event: "))
                names.append(QString::fromUtf8(block.mid(7)));
            if (block.startsWith("data: ")) {
                const QJsonObject data = QJsonDocument::fromJson(block.mid(6)).object();
                text += data["delta"]["text"].toString();
                if (data["type"] == u"message_delta"_s)
                    QCOMPARE(data["delta"]["stop_reason"].toString(), u"end_turn"_s);
            }
        }
        QCOMPARE(names,
                 (QStringList{u"message_start"_s, u"ping"_s, u"content_block_start"_s, u"content_block_delta"_s,
                              u"content_block_stop"_s, u"message_delta"_s, u"message_stop"_s}));
        QCOMPARE(text, u"Hecho."_s);

        // The script is spent: an extra call is an error a test notices.
        QCOMPARE(call("POST", u"/v1/messages"_s, messageBody(false)).status, 400);
    }

    void otherEndpointsAndKeys()
    {
        const Answer models = call("GET", u"/v1/models"_s);
        QCOMPARE(models.status, 200);
        QCOMPARE(QJsonDocument::fromJson(models.body)["data"][0]["id"].toString(), u"claude-sonnet-4-5"_s);
        const Answer count = call("POST", u"/v1/messages/count_tokens"_s, messageBody(false));
        QVERIFY(QJsonDocument::fromJson(count.body)["input_tokens"].toInt() > 0);

        QCOMPARE(call("GET", u"/v1/models"_s, {}, {}).status, 401);
        m_stubs.anthropic().setApiKey(u"sk-ant-right"_s);
        QCOMPARE(call("GET", u"/v1/models"_s, {}, "sk-ant-wrong").status, 401);
        QCOMPARE(call("GET", u"/v1/models"_s, {}, "sk-ant-right").status, 200);
        m_stubs.anthropic().setApiKey({});

        // Secrets never reach the log.
        const StubRequest last = m_stubs.requestLog().entries().last();
        QCOMPARE(last.header("x-api-key"), QByteArray("***"));
        QCOMPARE(last.path, u"/v1/models"_s);
        QCOMPARE(last.status, 200);

        QNetworkRequest nowhere(QUrl(m_stubs.baseUrl(u"nothing"_s).toString() + u"/x"_s));
        QNetworkReply *reply = m_network.get(nowhere);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        delete reply;
    }
};

TAVORN_TEST_MAIN(AnthropicStubTest)
#include "tst_anthropicstub.moc"
