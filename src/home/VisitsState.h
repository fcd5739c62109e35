#pragma once

#include "app/Observed.h"
#include "home/SinceItem.h"
#include "home/VisitMark.h"
#include "model/PageSummary.h"
#include "model/Product.h"
#include "platform/NotificationCenter.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <optional>

namespace tavorn {

class AppState;
struct ProductionSnapshot;

// Visit marks per product with the summary since the last visit, and the
// local notifications of production and design events.
class VisitsState final : public QObject
{
    Q_OBJECT
public:
    using MarkByProduct = QHash<QUuid, VisitMark>;

    // At most this many notifications are posted by one delivery, and this
    // many event ids are remembered across runs.
    static constexpr qsizetype maxPosted = 5;
    static constexpr qsizetype maxRemembered = 1000;

    explicit VisitsState(AppState &state);

    // The baseline of each product visited in this run; a product's entry
    // means its visit has begun.
    TAVORN_OBSERVED(MarkByProduct, visitMarks, setVisitMarks);
    // Sources that delivered events once in this run: their first delivery
    // only records its events as known.
    TAVORN_STORED(QSet<QString>, primedSources, setPrimedSources);

    // Mirrored in the setting "notificationsEnabled" (true when unset or not
    // a boolean); every change is written back.
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    void setNotificationsEnabled(bool enabled);

    // "visit.<PRODUCT>" and "visitNext.<PRODUCT>", the id in upper case.
    static QString visitKey(const QUuid &productID);
    static QString visitNextKey(const QUuid &productID);

    // Takes the product's baseline once per run: the later of the two stored
    // marks (the next-visit one on a tie), else the present; then stores the
    // baseline as the visit and the present as the next visit.
    void beginVisit(const QUuid &productID);
    // The present becomes the product's baseline, in memory and in both keys.
    void dismissVisit(const QUuid &productID);
    // What happened to the selected product since its baseline, read from
    // the state as it is now.
    QList<SinceItem> sinceLastVisit() const;
    // The same with the selected product's pages already at hand.
    QList<SinceItem> sinceLastVisit(const QList<PageSummary> &pages) const;
    // The number of "Merge pull request #N" or "(#N)" in a commit title.
    static std::optional<int> pullNumber(const QString &text);
    void open(const SinceItem::Target &target);

    // Where notices are posted; without one they are only recorded.
    void setNotificationCenter(NotificationCenter *center) { m_center = center; }
    void requestNotificationPermission();
    // The account menu's switch: stores the choice, and asks for permission
    // when switched on.
    void setNotifications(bool enabled);
    // The event alerts of a product's new snapshot, as notices.
    void notifyProduction(const Product &product, const ProductionSnapshot &snapshot);
    // The unresolved comments of others in a loaded Figma file, as notices.
    void notifyDesign(const QString &fileKey);
    // Follows a clicked notice: selects its product, then opens the Figma
    // file at its frame or the service's production screen. Never throws.
    QCoro::Task<void> openNotification(QVariantMap userInfo);

    // Signing out: the run's visits and primed sources go; the stored marks
    // and remembered ids stay.
    void forgetSession();

Q_SIGNALS:
    void visitMarksChanged();
    void notificationsEnabledChanged();

private:
    struct Notice
    {
        QString id;
        QString title;
        QString subtitle;
        QString body;
        QVariantMap info;
    };

    QHash<QUuid, QString> currentStatuses() const;
    void save(const VisitMark &mark, const QString &key);
    std::optional<VisitMark> stored(const QString &key) const;
    void deliver(const QList<Notice> &notices, const QString &source);

    AppState &m_state;
    bool m_notificationsEnabled;
    QPointer<NotificationCenter> m_center;
};

} // namespace tavorn
