/*
 * Takes image uploads into files under the root directory and serves them back, with one
 * storage_objects row per object holding its type, size and owner. An upload is checked for user,
 * name, bucket, workspace, size and image type in that order, then file and row are written, the
 * row last. A read starts from the row, which supplies the content type, and then opens the file.
 * Both directions go through parseName() and objectFile(), so a change to either also changes
 * where stored objects are looked for.
 */
#include "StorageService.h"

#include "ApiFailure.h"
#include "Credentials.h"

#include "platform/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

const QString publicBucket = u"page-images"_s;
// 5242880 bytes; a body of exactly this size is still accepted.
constexpr qsizetype maxObjectBytes = 5 * 1024 * 1024;

// "page-images/w/a.png" splits into bucket "page-images" and segments "w" and "a.png"; name()
// gives "w/a.png", the text kept in the table's name column.
struct ObjectName
{
    QString bucket;
    QStringList segments;
    QString name() const { return segments.join(QLatin1Char('/')); }
};

// "<bucket>/<a>/<b>.png": no empty, "." or ".." segment, no backslash or
// control character.
std::optional<ObjectName> parseName(const QString &objectPath)
{
    // Counted in UTF-16 units over the whole path, bucket included.
    if (objectPath.size() > 1024)
        return std::nullopt;
    QStringList parts = objectPath.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return std::nullopt;
    // The bucket is checked like the other parts. publicRead() can fall back to a path built from
    // the plain name, where a ".." segment would climb out of the bucket's directory.
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
            || part.contains(QLatin1Char('\\')))
            return std::nullopt;
        for (const QChar c : part) {
            if (c.category() == QChar::Other_Control)
                return std::nullopt;
        }
    }
    ObjectName name;
    name.bucket = parts.takeFirst();
    name.segments = parts;
    return name;
}

// Where an object's bytes live: a file named by the hash of its name, so no
// name is too long for the file system and "a" and "a/b" never clash.
QString objectFile(const QString &root, const ObjectName &name)
{
    // The bucket is part of the hashed text as well as the directory. The hash cannot be turned
    // back into a name, so the storage_objects row is what ties a file to its object.
    return root + QLatin1Char('/') + name.bucket + QLatin1Char('/')
        + Credentials::sha256Hex((name.bucket + QLatin1Char('/') + name.name()).toUtf8());
}

// The image type the bytes really hold, or nothing.
QString sniffedImageType(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return u"image/png"_s;
    if (bytes.startsWith("\xff\xd8\xff"))
        return u"image/jpeg"_s;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return u"image/gif"_s;
    // RIFF is a container that WAV and AVI files use too. Bytes 4 to 7 hold a length, so the
    // format tag at offset 8 has to be compared as well.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return u"image/webp"_s;
    return {};
}

} // namespace

// Runs at each start: an existing directory and table are kept. The primary key on bucket and name
// backs up the duplicate check in upload().
StorageService::StorageService(Database &db, RowStore &rows, ServerClock &clock, QString root)
    : m_db(db), m_rows(rows), m_clock(clock), m_root(std::move(root))
{
    QDir().mkpath(m_root);
    m_db.exec(
        u"CREATE TABLE IF NOT EXISTS storage_objects (bucket TEXT NOT NULL, name TEXT NOT NULL, owner TEXT NOT NULL,"
        " content_type TEXT NOT NULL, size INTEGER NOT NULL, created_at TEXT NOT NULL, PRIMARY KEY (bucket, name))"_s);
}

HttpResponse StorageService::upload(const HttpRequest &request, const QString &objectPath,
                                    const std::optional<QString> &user)
{
    if (!user)
        return storageError(403, u"Unauthorized"_s, u"new row violates row-level security policy"_s);
    const auto name = parseName(objectPath);
    // Two segments after the bucket are the least: a workspace id and a file name.
    // "page-images/a.png" passes parseName() but is refused here.
    if (!name || name->segments.size() < 2)
        return storageError(400, u"InvalidKey"_s, u"Invalid key"_s);
    if (name->bucket != publicBucket)
        return storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);

    const Table &workspaces = m_rows.table(u"workspaces"_s);
    const auto workspace = Uuid::parse(name->segments.first());
    QVariantList binds;
    bool owned = false;
    if (workspace) {
        const QString visible = m_rows.access().visible(workspaces, user, binds);
        Statement check = m_db.prepare(u"SELECT 1 FROM workspaces WHERE id = ? AND "_s + visible);
        // The id's placeholder stands before those of the visibility condition in the SQL, so its
        // value goes to the front of the list that visible() filled.
        binds.prepend(Uuid::lower(*workspace));
        check.bindAll(binds);
        owned = check.next();
    }
    // A first segment that is no UUID, an unknown workspace and another user's workspace get the
    // same answer, so the reply does not tell which ids exist.
    if (!owned)
        return storageError(403, u"Unauthorized"_s, u"new row violates row-level security policy"_s);

    if (request.body.size() > maxObjectBytes)
        return storageError(413, u"Payload too large"_s, u"The object exceeded the maximum allowed size"_s);
    // Parameters after the semicolon are dropped: "image/png; q=1" is compared as "image/png".
    const QString declared
        = QString::fromLatin1(request.header("content-type")).section(QLatin1Char(';'), 0, 0).trimmed();
    const QString actual = sniffedImageType(request.body);
    // The declared type must match the bytes, and it is the detected type that gets stored and
    // later sent by publicRead().
    if (actual.isEmpty() || declared != actual)
        return storageError(415, u"invalid_mime_type"_s, u"mime type %1 is not supported"_s.arg(declared.left(60)));

    Database::Transaction transaction(m_db);
    Statement exists = m_db.prepare(u"SELECT 1 FROM storage_objects WHERE bucket = ? AND name = ?"_s);
    exists.bindAll({name->bucket, name->name()});
    if (exists.next())
        return storageError(409, u"Duplicate"_s, u"The resource already exists"_s);

    const QString file = objectFile(m_root, *name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // NewOnly makes the open fail if the file already exists, so bytes on disk are not overwritten
    // even when the table has no row for them.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(request.body) != request.body.size())
        return storageError(500, u"internal"_s, u"The object could not be stored"_s);
    out.close();
    Statement insert = m_db.prepare(
        u"INSERT INTO storage_objects (bucket, name, owner, content_type, size, created_at) VALUES (?, ?, ?, ?, ?, ?)"_s);
    insert.bindAll({name->bucket, name->name(), *user, actual, qint64(request.body.size()), m_clock.timestamp()});
    insert.run();
    transaction.commit();
    // The Id is made for this answer alone and is not stored; later reads go by the Key.
    return HttpResponse::json(200,
                              QJsonObject{{"Key", name->bucket + QLatin1Char('/') + name->name()},
                                          {"Id", QUuid::createUuid().toString(QUuid::WithoutBraces)}});
}

HttpResponse StorageService::publicRead(const QString &objectPath) const
{
    const auto name = parseName(objectPath);
    // One answer serves a malformed name, another bucket, an absent row and an absent file.
    const HttpResponse missing = storageError(404, u"not_found"_s, u"Object not found"_s);
    if (!name || name->bucket != publicBucket)
        return missing;
    Statement find = m_db.prepare(u"SELECT content_type FROM storage_objects WHERE bucket = ? AND name = ?"_s);
    find.bindAll({name->bucket, name->name()});
    if (!find.next())
        return missing;
    QFile in(objectFile(m_root, *name));
    if (!in.open(QIODevice::ReadOnly)) {
        // Objects stored before names were hashed sit under their own name.
        in.setFileName(m_root + QLatin1Char('/') + name->bucket + QLatin1Char('/') + name->name());
        if (!in.open(QIODevice::ReadOnly))
            return missing;
    }
    HttpResponse response = HttpResponse::empty(200);
    response.body = in.readAll();
    // Browsers are told to keep to the stored type instead of guessing one, and may cache the
    // object for an hour, which fits objects that are never replaced.
    response.withHeader("Content-Type", find.value(0).toString().toLatin1())
        .withHeader("X-Content-Type-Options", "nosniff")
        .withHeader("Cache-Control", "public, max-age=3600");
    return response;
}

} // namespace tavorn::devbackend
