#pragma once

#include "model/Service.h"
#include "services/connections/ConnectFormModel.h"
#include "services/metrics/MetricsEndpoints.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

class AppState;

// The connect form of a metrics service in its connection sheet: the
// PostHog region, the project id (PostHog and RevenueCat), the key typed
// hidden, and the one attempt that checks and stores it. The fields stay
// for another try after a failure; a success clears the key.
class MetricsSectionModel final : public ConnectFormModel
{
    Q_OBJECT
public:
    MetricsSectionModel(AppState &state, Service service, QObject *parent = nullptr);

    Service service() const { return m_service; }
    const QString &host() const { return m_host; }
    const QString &projectID() const { return m_projectID; }
    const QString &key() const { return m_key; }

    void setHost(const QString &host);
    void setProjectID(const QString &projectID);
    void setKey(const QString &key);

    // The label of the link stored for the selected product, or nothing.
    std::optional<QString> connectedLabel() const;
    bool needsProjectID() const;
    // The key and, where the service needs one, the project id as typed; a
    // product selected; no attempt running.
    bool canConnect() const;
    QString projectIDLabel() const;
    QString keyPlaceholder() const;
    // The page where such a key is made.
    QUrl linkURL() const;
    const MetricsEndpoints &endpoints() const;

    // Never throws: a failure becomes error().
    QCoro::Task<void> connect();
    void disconnect();

private:
    AppState &m_state;
    Service m_service;
    QString m_host;
    QString m_projectID;
    QString m_key;
};

} // namespace tavorn
