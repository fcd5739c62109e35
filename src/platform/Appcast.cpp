/*
 * Reads an update feed in one streaming pass and keeps the usable item with the highest version.
 * Fields gather in a scratch item between its start and end tags; at the end tag fallbacks fill
 * the gaps, and the item is checked and compared with the best so far.
 */
#include "platform/Appcast.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace tavorn::Appcast {

namespace {

// Takes each run of digits, whatever separates them: "1.2-beta3" gives 1, 2, 3, and text without
// digits gives an empty list. A run too large for qint64 counts as 0.
QList<qint64> numbersOf(const QString &version)
{
    static const QRegularExpression digits(u"\\d+"_s);
    QList<qint64> numbers;
    auto it = digits.globalMatch(version);
    while (it.hasNext())
        numbers.append(it.next().captured().toLongLong());
    return numbers;
}

bool isUsable(const AppcastItem &item)
{
    // The page is opened in the browser to fetch a program: never over plain http.
    return !item.version.isEmpty() && item.downloadPage.isValid() && item.downloadPage.scheme() == u"https"
        && !item.downloadPage.host().isEmpty();
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = numbersOf(a);
    const QList<qint64> right = numbersOf(b);
    // The shorter list is padded with zeros: "1.2" equals "1.2.0", and "1.2.1" against "1.2" gives
    // 1.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 l = i < left.size() ? left[i] : 0;
        const qint64 r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

std::optional<AppcastItem> newest(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    std::optional<AppcastItem> best;
    AppcastItem item;
    bool inItem = false;
    QUrl enclosureUrl;
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.name();
        if (reader.isStartElement()) {
            if (name == u"item") {
                inItem = true;
                // Cleared so that a field this item lacks is not inherited from the previous one.
                item = {};
                enclosureUrl = QUrl();
            } else if (inItem && name == u"enclosure") {
                const auto attributes = reader.attributes();
                enclosureUrl = QUrl(attributes.value(u"url"_s).toString());
                // An attribute fills only an empty field, so an element read earlier wins; an
                // element read later overwrites the attribute.
                if (item.version.isEmpty())
                    item.version = attributes.value(u"sparkle:version"_s).toString();
                if (item.displayVersion.isEmpty())
                    item.displayVersion = attributes.value(u"sparkle:shortVersionString"_s).toString();
            } else if (inItem && reader.qualifiedName() == u"sparkle:version") {
                item.version = reader.readElementText().trimmed();
            } else if (inItem && reader.qualifiedName() == u"sparkle:shortVersionString") {
                item.displayVersion = reader.readElementText().trimmed();
            } else if (inItem && name == u"link") {
                item.downloadPage = QUrl(reader.readElementText().trimmed());
            } else if (inItem && name == u"title") {
                item.title = reader.readElementText().trimmed();
            }
        } else if (reader.isEndElement() && name == u"item") {
            inItem = false;
            // Decided at the end tag because the link and the enclosure may come in either order.
            if (!item.downloadPage.isValid() || item.downloadPage.isEmpty())
                item.downloadPage = enclosureUrl;
            if (item.displayVersion.isEmpty())
                item.displayVersion = item.version;
            // Strictly greater, so among equal versions the first in the feed stays.
            if (isUsable(item) && (!best || compareVersions(item.version, best->version) > 0))
                best = item;
        }
    }
    // An error anywhere discards the result, even if good items were read before it.
    if (reader.hasError())
        return std::nullopt;
    return best;
}

} // namespace tavorn::Appcast
