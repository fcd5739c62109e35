/*
 * Turns pattern texts into rules and decides, request by request, whether a scripted fault
 * replaces the normal answer. The scripting calls build a Fault and append it through add().
 * take() walks the list in the order the rules were added, tests them with RequestPattern::matches
 * and spends a use of the first hit, so an endless rule hides later rules for the same requests
 * until clear().
 */
#include "FaultScript.h"

namespace tavorn::devbackend {

RequestPattern RequestPattern::parse(const QString &text)
{
    RequestPattern pattern;
    QString rest = text.trimmed();
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    if (space > 0) {
        pattern.method = rest.left(space).toUpper();
        rest = rest.mid(space + 1).trimmed();
    }
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        pattern.query = parseQuery(rest.mid(question + 1).toUtf8());
        rest.truncate(question);
    }
    // Tested after the query is cut off, so a "*" in a query value stays literal. A lone "*"
    // leaves an empty prefix, which every path starts with.
    if (rest.endsWith(QLatin1Char('*'))) {
        pattern.prefix = true;
        rest.chop(1);
    }
    pattern.path = rest;
    return pattern;
}

bool RequestPattern::matches(const HttpRequest &request) const
{
    if (!method.isEmpty() && method != request.method)
        return false;
    if (prefix ? !request.path.startsWith(path) : request.path != path)
        return false;
    // The pattern's items must be a subset of those sent: extra items, repeats and order do not
    // matter.
    for (const QueryItem &item : query) {
        bool found = false;
        for (const QueryItem &sent : request.query)
            found = found || (sent.name == item.name && sent.value == item.value);
        if (!found)
            return false;
    }
    return true;
}

void FaultScript::failNext(const QString &pattern, int status, const QJsonObject &body)
{
    failTimes(pattern, 1, status, body);
}

void FaultScript::failNext(const QString &pattern, int status, const QByteArray &body, const QByteArray &contentType)
{
    HttpResponse response = HttpResponse::empty(status);
    response.body = body;
    if (!contentType.isEmpty())
        response.headers.append(QPair<QByteArray, QByteArray>("Content-Type", contentType));
    add(Fault{RequestPattern::parse(pattern), Fault::Action::Respond, response, 1});
}

// A negative `times` never runs out, and 0 adds a rule that take() skips. With an empty body the
// answer has no Content-Type either.
void FaultScript::failTimes(const QString &pattern, int times, int status, const QJsonObject &body)
{
    add(Fault{RequestPattern::parse(pattern), Fault::Action::Respond,
              body.isEmpty() ? HttpResponse::empty(status) : HttpResponse::json(status, body), times});
}

void FaultScript::failAlways(const QString &pattern, int status, const QJsonObject &body)
{
    failTimes(pattern, -1, status, body);
}

void FaultScript::rateLimitNext(const QString &pattern, int retryAfterSeconds)
{
    HttpResponse response = HttpResponse::json(429, QJsonObject{{"message", "Too many requests"}});
    response.withHeader("Retry-After", QByteArray::number(retryAfterSeconds));
    add(Fault{RequestPattern::parse(pattern), Fault::Action::Respond, response, 1});
}

void FaultScript::hangNext(const QString &pattern)
{
    add(Fault{RequestPattern::parse(pattern), Fault::Action::Hang, {}, 1});
}

void FaultScript::hangAlways(const QString &pattern)
{
    add(Fault{RequestPattern::parse(pattern), Fault::Action::Hang, {}, -1});
}

void FaultScript::dropNext(const QString &pattern)
{
    add(Fault{RequestPattern::parse(pattern), Fault::Action::Drop, {}, 1});
}

void FaultScript::dropAlways(const QString &pattern)
{
    add(Fault{RequestPattern::parse(pattern), Fault::Action::Drop, {}, -1});
}

void FaultScript::add(Fault fault)
{
    m_faults.append(std::move(fault));
}

void FaultScript::clear()
{
    m_faults.clear();
}

std::optional<Fault> FaultScript::take(const HttpRequest &request)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault &fault = m_faults[i];
        if (fault.remaining == 0 || !fault.pattern.matches(request))
            continue;
        // Copied before the use is spent, because removeAt() would leave `fault` dangling. With
        // two uses the counter goes 2, 1, 0 and the second request removes the rule; -1 is not
        // counted down.
        Fault chosen = fault;
        if (fault.remaining > 0 && --fault.remaining == 0)
            m_faults.removeAt(i);
        return chosen;
    }
    return std::nullopt;
}

} // namespace tavorn::devbackend
