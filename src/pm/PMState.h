#pragma once

#include "app/Observed.h"
#include "model/PageStatus.h"
#include "model/PageSummary.h"
#include "model/Product.h"
#include "pm/PMAnalysis.h"
#include "pm/PMComment.h"
#include "pm/PMInsight.h"
#include "pm/PMReport.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;
struct PMJobOrigin;

// The AI product manager's data of the selected product: analysis reports,
// insights and their inbox, and the comments on each page.
class PMState final : public QObject
{
    Q_OBJECT
public:
    using CommentsByPage = QHash<QUuid, QList<PMComment>>;

    explicit PMState(AppState &state);

    // --- What the AI product manager does by itself, read from the settings
    // on every call: "pm.autoReview" and "pm.autoDaily" are on unless a false
    // boolean is stored, "pm.paused" is off unless a true one is.

    bool pmAutoReview() const;
    void setPmAutoReview(bool on);
    bool pmAutoDaily() const;
    void setPmAutoDaily(bool on);
    bool pmPaused() const;
    void setPmPaused(bool on);

    // --- Page review (PMReview.cpp)

    // Asks Claude Code to leave 1 to 5 comments on a page of the selected
    // product, through the job runner; a page not among them does nothing.
    // Never throws.
    QCoro::Task<void> reviewPage(QUuid pageID);
    // Called when a page's status has just changed: a spec entering design or
    // build is reviewed beside the caller, while the automatic review is on
    // and Claude Code is signed in.
    void autoReviewIfNeeded(const QUuid &pageID, PageStatus status);
    static QString reviewPrompt(const QString &productName, const PageSummary &page);
    // The page's code, or its id in upper case when it has no number.
    static QString reviewCode(const PageSummary &page);

    // --- Daily insights (PMInsights.cpp)

    // Asks Claude Code for at most 3 new insights on the selected product;
    // on success the job's summary counts the new ones and the day is marked
    // in "pm.insightsAt.<product>". Never throws.
    QCoro::Task<void> refreshInsights();
    // refreshInsights() once a calendar day, while the daily review is on,
    // Claude Code is signed in, the product has pages and no job runs.
    QCoro::Task<void> dailyInsightsIfNeeded();
    // Carries out what an insight proposes as a job; on success the insight
    // is done. Never throws.
    QCoro::Task<void> runInsight(PMInsight insight);
    // When the last search of insights for the product succeeded.
    std::optional<QDateTime> insightsAt(const QUuid &productID) const;
    static QString insightsAtKey(const QUuid &productID);

    // The production picture of the selected product ("ninguno" without one).
    QString productionContext() const;
    QString productionContext(const Product &product) const;
    // The product's open insights and the titles of its closed ones, as
    // loaded; none while the lists loaded are another product's.
    QList<PMInsight> openInsightsOf(const QUuid &productID) const;
    QStringList closedInsightsOf(const QUuid &productID) const;
    // The product's open insights' titles between « and », or "ninguno".
    QString openInsightsList(const QUuid &productID) const;
    static QString insightsPrompt(const QString &productName, const QString &productionContext,
                                  const QString &openInsights, qsizetype openCount, const QStringList &closed);
    // "Nada nuevo desde la última vez.", "1 aviso nuevo.", "3 avisos nuevos."
    static QString insightsSummary(qsizetype newCount);
    static QString insightPrompt(const QString &productName, const PMInsight &insight);

    // --- Analyses and reports (PMAnalyses.cpp)

    // Runs one analysis of the selected product and, on success, keeps its
    // report (newest first, at most maxReports) for the product it ran for.
    // Never throws.
    QCoro::Task<void> runAnalysis(PMAnalysis analysis);
    static QString analysisPrompt(const QString &productName, const QString &productionContext,
                                  const QString &openInsights, const QString &task);
    // The first "[[S-12]]" marker's code in a job's summary, if any.
    static std::optional<QString> reportCode(const QString &summary);
    // The summary without any marker, trimmed.
    static QString reportSummary(const QString &summary);
    static constexpr qsizetype maxReports = 12;

    // --- Insights on the board (PMBoard.cpp)

    // The open insights not sent to the board, in the order of pmInsights.
    QList<PMInsight> carouselInsights() const;
    void sendToBoard(const QUuid &id);
    // Takes an open insight into work in a phase: its spec moves there, or a
    // new spec is made there from it; the insight is then done.
    void acceptInsight(const QUuid &insightID, PageStatus status);
    static constexpr qsizetype insightSpecTitleLength = 200;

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

    // --- Documenting a product from its code (PMDocumenting*.cpp)

    // Remembers `folder` as the selected product's code folder and documents
    // the product from it: on Claude Code, or with the Anthropic key while
    // Claude Code is not signed in. The job shows in the AI engine's pmJob;
    // while another job runs nothing starts. Never throws.
    QCoro::Task<void> documentProduct(QString folder);
    // Documents the selected product from its GitHub repository: a clone on
    // this computer, or else the copy kept in the cache. Without a linked
    // repository it asks for GitHub's connection and documents once a
    // repository is linked (documentAfterLink). Never throws.
    QCoro::Task<void> documentFromGitHub();
    // A repository was just linked to the product: when the documenting was
    // waiting for one, it starts now, beside the caller.
    void documentAfterLink(const QUuid &productID);
    // Documents the selected product from `folder` over the Messages API with
    // the stored key: the model reads the folder through the repository
    // tools, at most 40 calls under the monthly cap, and its answer becomes a
    // new guide "Visión general" in that product. Never throws.
    QCoro::Task<void> documentRepoWithKey(QString folder);

    // What the model is told on the documenting jobs.
    static QString documentPrompt(const QString &productName);
    static QString documentKeySystem();
    static QString documentKeyRequest(const QString &productName);
    // The most Messages API calls of one documenting with the key.
    static constexpr int documentKeyMaxCalls = 40;

Q_SIGNALS:
    void pmAutoReviewChanged();
    void pmReportsChanged();
    void closedInsightsChanged();
    void boardInsightIDsChanged();
    void pmDocumentAfterGitHubChanged();
    void pmCommentsChanged();
    void pmInsightsChanged();
    void repoFolderChanged(const QUuid &productID);
    void pmAutoDailyChanged();
    void pmPausedChanged();

private:
    QCoro::Task<QList<PMComment>> openComments(QStringList pageIDs);
    // The documenting of one product, which need not stay selected.
    QCoro::Task<void> documentProductIn(Product product, QString folder);
    QCoro::Task<void> documentWithKey(Product product, QString folder);
    // `job`: the visible job already begun for it, if any.
    QCoro::Task<void> documentFromRepo(QUuid productID, std::optional<quint64> job);
    // Asks for documenting from GitHub again, from the home.
    PMJobOrigin documentFromRepoOrigin(const QUuid &productID);

    AppState &m_state;
    // The product whose backend results each list holds, if any.
    // The product whose reports pmReports holds.
    std::optional<QUuid> m_reportsProduct;
    std::optional<QUuid> m_insightsProduct;
    std::optional<QUuid> m_closedProduct;
    std::optional<QUuid> m_commentsProduct;
    // Insights and comments closed here: a load that was in flight when one
    // was closed, or that the backend answered before the close reached it,
    // does not bring it back. One whose close the backend refused leaves.
    QSet<QUuid> m_closedHere;

    // The pages of one product in the store, selected or not.
    QList<PageSummary> pagesOf(const QUuid &productID) const;
    void addReport(const QUuid &productID, const PMReport &report);
};

} // namespace tavorn
