/*
 * Gives App Store versions, builds and app states the readings a view needs: platform names,
 * Spanish state labels, state groups and the current version of a platform. The readings are
 * computed on request from the raw strings, and unknown values get a fallback instead of an error.
 * The lookups by platform scan from the front, so the versions must already be sorted newest
 * first.
 */
#include "services/clients/AppStoreRecords.h"

#include "platform/Text.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

bool isOneOf(const QString &value, std::initializer_list<QStringView> words)
{
    for (const QStringView word : words) {
        if (value == word)
            return true;
    }
    return false;
}

struct LabelRow
{
    QStringView state;
    QStringView label;
};

// Several raw states share a label. A state missing here still gets a text, through the fallback
// in stateLabel().
constexpr LabelRow stateLabels[] = {
    {u"READY_FOR_SALE", u"A la venta"},
    {u"READY_FOR_DISTRIBUTION", u"A la venta"},
    {u"IN_REVIEW", u"En revisión"},
    {u"WAITING_FOR_REVIEW", u"Esperando revisión"},
    {u"READY_FOR_REVIEW", u"Esperando revisión"},
    {u"PENDING_DEVELOPER_RELEASE", u"Aprobada, falta publicarla"},
    {u"PENDING_APPLE_RELEASE", u"Aprobada"},
    {u"ACCEPTED", u"Aprobada"},
    {u"PROCESSING_FOR_APP_STORE", u"Procesando"},
    {u"PROCESSING_FOR_DISTRIBUTION", u"Procesando"},
    {u"PREPARE_FOR_SUBMISSION", u"Preparando el envío"},
    {u"REJECTED", u"Rechazada"},
    {u"METADATA_REJECTED", u"Rechazada (ficha)"},
    {u"INVALID_BINARY", u"Build no válida"},
    {u"DEVELOPER_REJECTED", u"Retirada de revisión"},
    {u"WAITING_FOR_EXPORT_COMPLIANCE", u"Falta el cifrado"},
    {u"REMOVED_FROM_SALE", u"Retirada de la venta"},
    {u"DEVELOPER_REMOVED_FROM_SALE", u"Retirada de la venta"},
    {u"REPLACED_WITH_NEW_VERSION", u"Sustituida"},
};

} // namespace

QString AppStoreState::platformName(const QString &platform)
{
    if (platform == u"MAC_OS")
        return u"macOS"_s; // check-words: the platform of the maker's app
    if (platform == u"TV_OS")
        return u"tvOS"_s;
    if (platform == u"VISION_OS")
        return u"visionOS"_s;
    return u"iOS"_s;
}

QString AppStoreVersion::platformName() const
{
    return AppStoreState::platformName(platform);
}

bool AppStoreVersion::isLive() const
{
    return isOneOf(state, {u"READY_FOR_SALE", u"READY_FOR_DISTRIBUTION"});
}

bool AppStoreVersion::isRejected() const
{
    return isOneOf(state, {u"REJECTED", u"METADATA_REJECTED", u"INVALID_BINARY"});
}

bool AppStoreVersion::inReview() const
{
    // ACCEPTED and PENDING_APPLE_RELEASE count as in review although their label says approved.
    // PENDING_DEVELOPER_RELEASE is left out because waitingForYou() reports it.
    return isOneOf(state,
                   {u"IN_REVIEW", u"WAITING_FOR_REVIEW", u"READY_FOR_REVIEW", u"WAITING_FOR_EXPORT_COMPLIANCE",
                    u"PROCESSING_FOR_APP_STORE", u"PROCESSING_FOR_DISTRIBUTION", u"ACCEPTED",
                    u"PENDING_APPLE_RELEASE"});
}

QString AppStoreVersion::stateLabel() const
{
    return stateLabel(state);
}

QString AppStoreVersion::stateLabel(const QString &state)
{
    for (const LabelRow &row : stateLabels) {
        if (state == row.state)
            return row.label.toString();
    }
    // Works on a copy, turning underscores into spaces before capitalising, so SOME_STATE is
    // passed on as "SOME STATE".
    return Text::capitalizedWords(QString(state).replace(u'_', u' '));
}

QString AppStoreBuild::platformName() const
{
    return AppStoreState::platformName(platform);
}

QString AppStoreBuild::label() const
{
    const QString number = u"("_s + build + u")"_s;
    return version ? *version + u' ' + number : number;
}

QStringList AppStoreState::platforms() const
{
    // Serves both as the list of known platforms and as their sort rank.
    static const QStringList order{u"IOS"_s, u"MAC_OS"_s, u"TV_OS"_s, u"VISION_OS"_s};
    QStringList known;
    QStringList others;
    for (const AppStoreVersion &version : versions) {
        // Each platform is added once, to the list it belongs to. Versions for TV_OS, X, IOS and
        // TV_OS give known TV_OS, IOS and others X, so the result is IOS, TV_OS, X. Unknown
        // platforms keep their order of first appearance.
        QStringList &into = order.contains(version.platform) ? known : others;
        if (!into.contains(version.platform))
            into.append(version.platform);
    }
    std::sort(known.begin(), known.end(),
              [](const QString &a, const QString &b) { return order.indexOf(a) < order.indexOf(b); });
    return known + others;
}

std::optional<AppStoreVersion> AppStoreState::live(const QString &platform) const
{
    for (const AppStoreVersion &version : versions) {
        if (version.platform == platform && version.isLive())
            return version;
    }
    return std::nullopt;
}

std::optional<AppStoreVersion> AppStoreState::latest(const QString &platform) const
{
    // The state is not looked at, so this can be the same version that live() returns or a newer
    // one.
    for (const AppStoreVersion &version : versions) {
        if (version.platform == platform)
            return version;
    }
    return std::nullopt;
}

} // namespace tavorn
