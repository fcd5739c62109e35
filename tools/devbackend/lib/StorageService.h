#pragma once

#include "Database.h"
#include "HttpExchange.h"
#include "RowStore.h"

#include <optional>

namespace tavorn::devbackend {

// storage/v1: uploads into the public bucket "page-images" and public reads.
// An object's first path segment is a workspace of the uploader's; objects
// are images (PNG, JPEG, GIF, WebP, checked against their bytes) of at most
// 5 MiB and are never replaced. Files live under <data>/storage/.
class StorageService final
{
public:
    StorageService(Database &db, RowStore &rows, ServerClock &clock, QString root);

    // POST storage/v1/object/<bucket>/<path>
    HttpResponse upload(const HttpRequest &request, const QString &objectPath, const std::optional<QString> &user);
    // GET storage/v1/object/public/<bucket>/<path>
    HttpResponse publicRead(const QString &objectPath) const;

private:
    Database &m_db;
    RowStore &m_rows;
    ServerClock &m_clock;
    QString m_root;
};

} // namespace tavorn::devbackend
