#pragma once

#include "app/Observed.h"
#include "model/PageStatus.h"
#include "pm/PMComment.h"
#include "pm/PMInsight.h"
#include "pm/PMReport.h"

#include <QCoroTask>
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

    // Reloads the selected product's reports, then its open insights, the
    // board's share of them, the titles of recently closed insights and the
    // open comments of its pages. Never throws: a failed step keeps what the
    // list held for this product, and clears what it still held for another.
    // An answer that arrives after the selection moved on is dropped.
    QCoro::Task<void> loadPMData();
    // Closes an insight ("done" or "dismissed"): here at once, then in the
    // backend; a failed write is dropped.
    QCoro::Task<void> setInsightStatus(QUuid id, QString status);
    // Closes a comment as "resolved", or "dismissed" when it does not apply.
    QCoro::Task<void> resolveComment(PMComment comment, bool dismissed);

    void loadReports();
    void saveReports(const QUuid &productID);
    void removeReport(const QUuid &id);
    void saveBoardInsights();

    // Comment lookups go out for at most this many pages at a time, so that
    // a large product's address stays short.
    static constexpr qsizetype commentBatchSize = 50;

    static QString reportsKey(const QUuid &productID);
    static QString boardKey(const QUuid &productID);

    TAVORN_OBSERVED(QList<PMReport>, pmReports, setPmReports);
    // Titles of insights no longer open, read when new insights are asked for.
    TAVORN_OBSERVED(QStringList, closedInsights, setClosedInsights);
    TAVORN_OBSERVED(QSet<QUuid>, boardInsightIDs, setBoardInsightIDs);
    // Linking a GitHub repository is to start documenting the product.
    TAVORN_OBSERVED(bool, pmDocumentAfterGitHub, setPmDocumentAfterGitHub, false);
    TAVORN_OBSERVED(CommentsByPage, pmComments, setPmComments);
    TAVORN_OBSERVED(QList<PMInsight>, pmInsights, setPmInsights);

    // The open insights sent to the board, in the order of pmInsights.
    QList<PMInsight> inboxInsights() const;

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
    bool isSelected(const QUuid &productID) const;
    QCoro::Task<QList<PMComment>> openComments(QStringList pageIDs);

    AppState &m_state;
    // The product whose backend results each list holds, if any.
    std::optional<QUuid> m_insightsProduct;
    std::optional<QUuid> m_closedProduct;
    std::optional<QUuid> m_commentsProduct;
};

} // namespace tavorn
