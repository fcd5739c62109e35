#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace tavorn {

// The one plain-text item a card of either board carries when dragged: what
// it is and its id, in upper case. The receiver looks the id up itself.
namespace BoardPayload {

// "tarea:<id>", "aviso:<id>", or the page's id alone.
QString task(const QUuid &id);
QString insight(const QUuid &id);
QString page(const QUuid &id);

// The id of a payload of that kind: the exact prefix, then a whole UUID in
// either case and nothing else.
[[nodiscard]] std::optional<QUuid> taskID(QStringView text);
[[nodiscard]] std::optional<QUuid> insightID(QStringView text);
[[nodiscard]] std::optional<QUuid> pageID(QStringView text);

} // namespace BoardPayload

} // namespace tavorn
