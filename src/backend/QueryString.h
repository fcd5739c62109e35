#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace tavorn::QueryString {

using Items = QList<std::pair<QString, QString>>;

// One name or value, percent-encoded so that no character of it can act as
// a delimiter of the query: everything but letters, digits, "-._~" and the
// filter syntax's "*", "(" and ")" is encoded ("+" as %2B, "&" as %26, "=" as
// %3D, "#" as %23, "," as %2C, a space as %20). The server decodes each value
// once, so the filter it reads is exactly the value given.
QByteArray encodeComponent(const QString &text);

// "name=value" items joined with "&", in the given order.
QByteArray encode(const Items &items);

// `base` with the segments appended to its path, each percent-encoded, so
// a "/" or "?" inside a segment stays inside it.
QUrl appendingPath(const QUrl &base, const QStringList &segments);

// `url` with `items` as its whole query (none when empty).
QUrl withQuery(QUrl url, const Items &items);

} // namespace tavorn::QueryString
