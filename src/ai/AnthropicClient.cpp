#include "ai/AnthropicClient.h"

#include "ai/AnthropicError.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"

#include <QJsonDocument>
#include <QNetworkRequest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using namespace std::chrono_literals;

// A long answer is some tens of kilobytes; a larger body is no answer of theirs.
constexpr qint64 maxAnswerBytes = 32LL * 1024 * 1024;

std::shared_ptr<HttpClient> makeHttp(const AnthropicAPI &api, std::chrono::milliseconds timeout)
{
    // The key goes with every request: redirects stay on the API's origin.
    HttpRules rules{.allowLoopbackHttp = api.allowLoopbackHttp,
                    .redirects = HttpRules::Redirects::sameOrigin,
                    .idleTimeout = timeout,
                    .maxBytes = maxAnswerBytes};
    // Deleted later: the frame may end while its reply's signal runs.
    return std::shared_ptr<HttpClient>(new HttpClient(rules), [](HttpClient *http) { http->deleteLater(); });
}

QNetworkRequest request(const AnthropicAPI &api, const QString &endpoint, const QString &key)
{
    QNetworkRequest request(api.base.resolved(QUrl(endpoint)));
    request.setRawHeader("x-api-key", key.toUtf8());
    request.setRawHeader("anthropic-version", AnthropicClient::version);
    return request;
}

// The answer's own error message: {"error": {"message": "…"}}.
std::optional<QString> errorDetail(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue message = document.object().value(u"error"_s).toObject().value(u"message"_s);
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

AnthropicError notUnderstood()
{
    return AnthropicError(u"Anthropic ha respondido algo que no entiendo."_s);
}

} // namespace

double AnthropicClient::Usage::dollars(Model model) const
{
    const Model::Price price = model.price();
    return (double(inputTokens) * price.input + double(outputTokens) * price.output) / 1'000'000.0;
}

AnthropicClient::Usage AnthropicClient::Usage::fromJson(const QJsonObject &object)
{
    return Usage{Json::required<qint64>(object, u"input_tokens"_s), Json::required<qint64>(object, u"output_tokens"_s)};
}

QString AnthropicClient::Reply::text() const
{
    QStringList texts;
    for (const QJsonValue &value : content) {
        const QJsonObject block = value.toObject();
        if (block.value(u"type"_s) == u"text"_s && block.value(u"text"_s).isString())
            texts.append(block.value(u"text"_s).toString());
    }
    return texts.join(u'\n');
}

QList<AnthropicClient::ToolUse> AnthropicClient::Reply::toolUses() const
{
    QList<ToolUse> uses;
    for (const QJsonValue &value : content) {
        const QJsonObject block = value.toObject();
        if (block.value(u"type"_s) != u"tool_use"_s || !block.value(u"id"_s).isString()
            || !block.value(u"name"_s).isString())
            continue;
        uses.append(
            {block.value(u"id"_s).toString(), block.value(u"name"_s).toString(), block.value(u"input"_s).toObject()});
    }
    return uses;
}

AnthropicClient::AnthropicClient(QString key, AnthropicAPI api) : m_key(std::move(key)), m_api(std::move(api))
{ }

void AnthropicClient::verify(int status, const QByteArray &body)
{
    if (status >= 200 && status <= 299)
        return;
    if (status == 401 || status == 403)
        throw AnthropicError::unauthorized();
    if (status == 402)
        throw AnthropicError(u"Tu cuenta de Anthropic no tiene saldo. Añádelo en su consola."_s);
    if (status == 429)
        throw AnthropicError(u"Anthropic pide esperar un poco (límite de uso). Vuelve a probar en un rato."_s);
    if (status >= 500 && status <= 599)
        throw AnthropicError(u"Anthropic está saturado ahora mismo. Vuelve a probar en un rato."_s);
    const std::optional<QString> message = errorDetail(body);
    throw AnthropicError(u"Anthropic ha respondido con un error (%1)"_s.arg(status)
                         + (message ? u": "_s + *message : u"."_s));
}

QByteArray AnthropicClient::messageBody(Model model, const QString &system, const QJsonArray &messages,
                                        const QJsonArray &tools, int maxTokens)
{
    QJsonObject body;
    body.insert(u"model"_s, model.rawValue());
    body.insert(u"max_tokens"_s, maxTokens);
    body.insert(u"system"_s, system);
    body.insert(u"messages"_s, messages);
    body.insert(u"tools"_s, tools);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

AnthropicClient::Reply AnthropicClient::readReply(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw Json::DecodeError(error.errorString());
    const QJsonObject object = document.object();
    const QJsonValue content = object.value(u"content"_s);
    const QJsonValue usage = object.value(u"usage"_s);
    if (!document.isObject() || !content.isArray() || !(usage.isObject() || usage.isArray()))
        throw notUnderstood();
    const QJsonArray blocks = content.toArray();
    for (const QJsonValue &block : blocks) {
        if (!block.isObject())
            throw notUnderstood();
    }
    if (!usage.isObject())
        throw Json::DecodeError(u"«usage» no es un objeto"_s);
    Reply reply;
    reply.content = blocks;
    reply.usage = Usage::fromJson(usage.toObject());
    reply.stopReason = object.value(u"stop_reason"_s).toString();
    return reply;
}

QCoro::Task<void> AnthropicClient::check() const
{
    const std::shared_ptr<HttpClient> http = makeHttp(m_api, 60s);
    const HttpAnswer answer = co_await http->send(request(m_api, u"models"_s, m_key), "GET");
    verify(answer.status, answer.body);
}

QCoro::Task<AnthropicClient::Reply> AnthropicClient::message(Model model, QString system, QJsonArray messages,
                                                             QJsonArray tools, int maxTokens) const
{
    const QByteArray body = messageBody(model, system, messages, tools, maxTokens);
    const std::shared_ptr<HttpClient> http = makeHttp(m_api, 600s);
    QNetworkRequest call = request(m_api, u"messages"_s, m_key);
    call.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const HttpAnswer answer = co_await http->send(std::move(call), "POST", body);
    verify(answer.status, answer.body);
    co_return readReply(answer.body);
}

} // namespace tavorn
