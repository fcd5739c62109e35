#pragma once

#include "services/metrics/MetricsEndpoints.h"
#include "services/metrics/PostHogRecords.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tavorn {

class HttpClient;

// HogQL queries against one PostHog project with a personal API key that can
// read them, and the two fixed queries the metrics read: people per week and
// the product's own events. Only a `host` that is one of the endpoints'
// PostHog addresses is asked, so the key goes nowhere else.
class PostHogClient
{
public:
    PostHogClient(QString host, QString projectID, QString key, MetricsEndpoints endpoints = MetricsEndpoints::main());

    // The result rows; an answer of another shape gives none. An address
    // that is not PostHog's, or a project id that is not one, throws
    // "Dirección de PostHog no válida." before anything is sent.
    QCoro::Task<QList<QJsonArray>> query(QString statement) const;
    // The last 8 weeks, oldest first, weeks starting on Monday.
    QCoro::Task<QList<MetricsPoint>> weeklyUsers() const;
    // At most 15, most frequent this week first, without PostHog's own "$"
    // events.
    QCoro::Task<QList<MetricsEvent>> events() const;

    // A week cell: an internet date-time, else its first 10 characters as a
    // day at midnight UTC; nothing for anything else.
    static std::optional<QDateTime> date(const QJsonValue &cell);

    static const QString weeklyUsersQuery;
    static const QString eventsQuery;
    // Whether a project id may go into the query's address.
    static bool isValidProjectID(const QString &projectID);

private:
    QString m_host;
    QString m_projectID;
    QString m_key;
    MetricsEndpoints m_endpoints;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace tavorn
