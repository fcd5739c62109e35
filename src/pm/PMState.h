#pragma once

#include "app/Observed.h"
#include "model/PageStatus.h"
#include "pm/PMComment.h"
#include "pm/PMInsight.h"
#include "pm/PMReport.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// The AI product manager's data of the selected product: analysis reports,
// insights and their inbox, and the comments on each page.
class PMState final : public QObject
{
    Q_OBJECT
public:
    using CommentsByPage = QHash<QUuid, QList<PMComment>>;

    explicit PMState(AppState &state);

    // Called when a page's status has just changed. The automatic review of
    // a spec entering design or build starts from here; for now the request
    // is only announced.
    void autoReviewIfNeeded(const QUuid &pageID, PageStatus status);

    // The folder on this computer that holds a product's code, as last
    // remembered ("pm.repo.<product>"); not checked to exist.
    std::optional<QString> repoFolder(const QUuid &productID) const;
    void setRepoFolder(const QString &folder, const QUuid &productID);

    TAVORN_OBSERVED(QList<PMReport>, pmReports, setPmReports);
    // Titles of insights no longer open, read when new insights are asked for.
    TAVORN_OBSERVED(QStringList, closedInsights, setClosedInsights);
    TAVORN_OBSERVED(QSet<QUuid>, boardInsightIDs, setBoardInsightIDs);
    // Linking a GitHub repository is to start documenting the product.
    TAVORN_OBSERVED(bool, pmDocumentAfterGitHub, setPmDocumentAfterGitHub, false);
    TAVORN_OBSERVED(CommentsByPage, pmComments, setPmComments);
    TAVORN_OBSERVED(QList<PMInsight>, pmInsights, setPmInsights);

Q_SIGNALS:
    void autoReviewAsked(const QUuid &pageID, tavorn::PageStatus status);
    void pmReportsChanged();
    void closedInsightsChanged();
    void boardInsightIDsChanged();
    void pmDocumentAfterGitHubChanged();
    void pmCommentsChanged();
    void pmInsightsChanged();
    void repoFolderChanged(const QUuid &productID);

private:
    AppState &m_state;
};

} // namespace tavorn
