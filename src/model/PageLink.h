#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace tavorn::PageLink {

// "tavorn://page/<uuid in lower case>": the internal link to a page.
QString url(const QUuid &id);

// The page a link points to: scheme exactly "tavorn", host exactly "page",
// and a UUID (either case) as the last path component; nothing otherwise.
// Only text: QUrl lower-cases scheme and host while parsing, so a QUrl can
// no longer tell "TAVORN://PAGE/…" from a page link.
std::optional<QUuid> pageID(QStringView link);
std::optional<QUuid> pageID(const QString &link);

// The page code of a short link "tavorn:<code>" ("tavorn:S-1"), the form the
// AI writes in its texts: scheme exactly "tavorn", then a kind's prefix, a
// hyphen and a number; nothing otherwise.
std::optional<QString> pageCode(const QString &link);

} // namespace tavorn::PageLink
