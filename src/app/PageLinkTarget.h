#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// The page a link in Tavorn's texts opens: "tavorn://page/<id>", or the
// short "tavorn:<code>" the AI writes, which names a page of the selected
// product by its code ("tavorn:S-1"). Nothing for any other link or a code
// no page has.
std::optional<QUuid> pageLinkTarget(const AppState &state, const QString &link);

} // namespace tavorn
