/*
 * Turns the alerts of a production snapshot and the comments of a Figma file into notices, and
 * leads a clicked notice back to its place in the app. notifyProduction and notifyDesign build a
 * list and pass it to deliver under a source name. deliver drops the ids already stored under
 * notifiedKey, stores the new ones and posts a limited number, except in a source's first delivery
 * of the run. The info map of a notice holds the keys that openNotification reads after a click.
 */
#include "home/VisitsState.h"

#include "app/AppState.h"
#include "design/DesignState.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "services/connections/ConnectionsState.h"
#include "services/production/ProductionState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString notifiedKey = u"notifiedEvents"_s;

} // namespace

void VisitsState::requestNotificationPermission()
{
    if (m_notificationsEnabled && m_center)
        m_center->requestAuthorization();
}

void VisitsState::setNotifications(bool enabled)
{
    // Comes before the returns below, so the choice is kept even without a centre or with
    // permission denied.
    setNotificationsEnabled(enabled);
    // The desktop has no settings page of its own to send a refusal to: a
    // denied centre is left alone.
    if (!enabled || !m_center || m_center->authorizationStatus() == NotificationCenter::Authorization::denied)
        return;
    m_center->requestAuthorization();
}

void VisitsState::notifyProduction(const Product &product, const ProductionSnapshot &snapshot)
{
    const QString productText = Uuid::upper(product.id);
    QList<Notice> notices;
    for (const ProductionAlert &alert : m_state.production().productionAlerts(snapshot)) {
        // Without an event there is nothing to form a lasting id from, and without a service a
        // click has no screen to open.
        if (!alert.event || !alert.service)
            continue;
        // The product is part of the id, so the same event in two products gives two notices.
        notices.append({productText + u':' + *alert.event, alert.title, product.name, alert.detail,
                        QVariantMap{{u"product"_s, productText}, {u"service"_s, alert.service->rawValue()}}});
    }
    deliver(notices, u"production:"_s + productText);
}

void VisitsState::notifyDesign(const QString &fileKey)
{
    const QList<Product> products = m_state.products();
    // When several products link the file, the first in the list gives its id to the notices and
    // is the one a click selects.
    const auto product = std::find_if(products.cbegin(), products.cend(), [&](const Product &p) {
        return std::any_of(p.figmaFiles.cbegin(), p.figmaFiles.cend(),
                           [&](const FigmaFileRef &ref) { return ref.key == fileKey; });
    });
    if (product == products.cend())
        return;
    const auto state = m_state.design().design().constFind(fileKey);
    if (state == m_state.design().design().constEnd() || !state->file)
        return;
    const FigmaFile &file = *state->file;

    // Finds the parent of a reply; the first comment with an id wins.
    QHash<QString, const FigmaComment *> byID;
    for (const FigmaComment &comment : state->comments) {
        if (!byID.contains(comment.id))
            byID.insert(comment.id, &comment);
    }
    const QList<FigmaFrame> frames = file.frames();
    const std::optional<QString> login = m_state.connections().figmaLogin();
    QList<Notice> notices;
    for (const FigmaComment &comment : state->comments) {
        // Without a known login the user's own comments can't be told apart, so they give notices
        // too.
        if (comment.isResolved() || (login && comment.user.handle == *login))
            continue;
        // A reply without a frame of its own takes its parent's, looking one level up only.
        std::optional<QString> frame = comment.frameID();
        if (!frame && comment.parentID) {
            if (const FigmaComment *parent = byID.value(*comment.parentID))
                frame = parent->frameID();
        }
        QString subtitle = file.name;
        QVariantMap info{{u"product"_s, Uuid::upper(product->id)}, {u"figma"_s, fileKey}};
        if (frame) {
            // Kept even when the file lists no frame with this id; the subtitle then shows just
            // the file's name.
            info.insert(u"frame"_s, *frame);
            const auto named
                = std::find_if(frames.cbegin(), frames.cend(), [&](const FigmaFrame &f) { return f.id == *frame; });
            if (named != frames.cend())
                subtitle += u" · "_s + named->name;
        }
        notices.append({u"figma:"_s + comment.id,
                        comment.parentID ? u"Respuesta en Figma"_s : u"Comentario nuevo en Figma"_s, subtitle,
                        comment.user.handle + u": "_s + comment.message, info});
    }
    deliver(notices, u"figma:"_s + fileKey);
}

void VisitsState::deliver(const QList<Notice> &notices, const QString &source)
{
    QStringList known = m_state.defaults().stringList(notifiedKey);
    const QSet<QString> knownSet(known.cbegin(), known.cend());
    QList<const Notice *> fresh;
    QSet<QString> freshIDs; // an id twice in one delivery is one event
    for (const Notice &notice : notices) {
        if (!knownSet.contains(notice.id) && !freshIDs.contains(notice.id)) {
            fresh.append(&notice);
            freshIDs.insert(notice.id);
        }
    }
    // Read before the insert, which comes ahead of the empty return: an empty first delivery also
    // primes the source, and the next one can post.
    const bool primed = m_primedSources.contains(source);
    m_primedSources.insert(source);
    if (fresh.isEmpty())
        return;
    for (const Notice *notice : fresh)
        known.append(notice->id);
    // New ids are at the end, so the oldest go: 998 known and 5 fresh make 1003, and the first 3
    // are removed.
    if (known.size() > maxRemembered)
        known.remove(0, known.size() - maxRemembered);
    // Stored before deciding whether to post. Events of a first delivery, those that arrive while
    // notifications are off and those past the fifth count as known from here on, so the next
    // delivery doesn't post them.
    m_state.defaults().setValue(notifiedKey, known);
    if (!primed || !m_notificationsEnabled || !m_center)
        return;
    for (qsizetype i = 0; i < std::min(fresh.size(), maxPosted); ++i)
        m_center->add({fresh[i]->id, fresh[i]->title, fresh[i]->subtitle, fresh[i]->body, fresh[i]->info});
}

// The map is taken by value so that the coroutine still owns it after an await. After the product
// is selected, page, screen, figma and service are tried in that order, and the first that applies
// ends the search.
QCoro::Task<void> VisitsState::openNotification(QVariantMap userInfo)
{
    const QVariant productValue = userInfo.value(u"product"_s);
    if (productValue.typeId() != QMetaType::QString)
        co_return;
    const std::optional<QUuid> productID = Uuid::parse(productValue.toString());
    if (!productID)
        co_return;
    const QList<Product> products = m_state.products();
    if (std::none_of(products.cbegin(), products.cend(), [&](const Product &p) { return p.id == *productID; }))
        co_return;
    // This object may be destroyed while the selection is awaited; self is then null and the rest
    // is skipped.
    QPointer self(this);
    AppState &state = m_state;
    co_await state.selectProduct(*productID);
    if (!self)
        co_return;
    const QVariant page = userInfo.value(u"page"_s);
    // A string here ends the search even when it isn't a valid id: the product stays selected and
    // no page opens.
    if (page.typeId() == QMetaType::QString) {
        if (const std::optional<QUuid> pageID = Uuid::parse(page.toString()))
            co_await state.open(*pageID);
        co_return;
    }
    if (userInfo.value(u"screen"_s) == QVariant(u"home"_s)) {
        state.show(AppScreen::home());
        co_return;
    }
    const QVariant figma = userInfo.value(u"figma"_s);
    if (figma.typeId() == QMetaType::QString) {
        state.show(AppScreen::design(figma.toString()));
        const QVariant frame = userInfo.value(u"frame"_s);
        // A notice without a frame passes nullopt, so a frame chosen earlier isn't left in place.
        state.setDesignFrame(frame.typeId() == QMetaType::QString ? std::optional(frame.toString()) : std::nullopt);
        co_return;
    }
    const QVariant service = userInfo.value(u"service"_s);
    if (service.typeId() != QMetaType::QString)
        co_return;
    if (const std::optional<Service> known = Service::fromRawValue(service.toString()))
        state.show(AppScreen::service(*known));
}

} // namespace tavorn
