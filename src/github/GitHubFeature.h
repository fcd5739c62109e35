#pragma once

#include "app/Observed.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

namespace tavorn {

class AppState;

// The GitHub release checks: whether one runs, and per product the note or
// failure it left and when it last ran.
class GitHubFeature final : public QObject
{
    Q_OBJECT
public:
    using TextByProduct = QHash<QUuid, QString>;
    using DateByProduct = QHash<QUuid, QDateTime>;

    explicit GitHubFeature(AppState &state);

    TAVORN_OBSERVED(bool, gitHubChecking, setGitHubChecking, false);
    TAVORN_OBSERVED(TextByProduct, gitHubNotes, setGitHubNotes);
    TAVORN_OBSERVED(TextByProduct, gitHubErrors, setGitHubErrors);
    // Spaces the checks of each product.
    TAVORN_STORED(DateByProduct, gitHubCheckedAt, setGitHubCheckedAt);

    // Turns new releases of the linked repositories into version pages, at
    // most every 600 s per product unless forced. Never throws.
    QCoro::Task<void> checkGitHub(bool force);

Q_SIGNALS:
    void gitHubCheckingChanged();
    void gitHubNotesChanged();
    void gitHubErrorsChanged();

private:
    AppState &m_state;
};

} // namespace tavorn
