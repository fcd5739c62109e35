/*
 * Gives a model read access to one folder through named tools, and answers each call with text,
 * refusals included. open() asks git once which files may be read and keeps that set in the
 * reader. Each path is then resolved with its links and compared with the resolved root before the
 * disk is touched. Reading a file adds checks on its name, on git's set and on its content, so a
 * new way to return file content needs the same chain.
 */
#include "ai/RepoReader.h"

#include "ai/RepoFiles.h"
#include "app/AppLog.h"
#include "platform/GitEnvironment.h"
#include "platform/ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString outsideAnswer = u"Esa ruta está fuera del repositorio."_s;
const QString secretNameAnswer = u"Archivo omitido: puede contener secretos."_s;
const QString secretContentAnswer = u"Archivo omitido: contiene un secreto."_s;
const QString ignoredAnswer = u"Archivo omitido: git lo ignora."_s;

// The paths git prints with -z, below the folder it ran in.
QSet<QString> gitPaths(const QByteArray &output)
{
    QSet<QString> paths;
    // Each path ends in a NUL, so the split leaves an empty last piece, which is not a path.
    for (const QByteArray &path : output.split('\0')) {
        if (!path.isEmpty())
            paths.insert(QFile::decodeName(path));
    }
    return paths;
}

// The arguments are taken by value because the coroutine may outlive the caller's temporaries
// while it is suspended.
QCoro::Task<ProcessResult> runGit(QString folder, QStringList arguments)
{
    ProcessRequest request;
    request.program = GitEnvironment::program();
    request.arguments = std::move(arguments);
    request.workingDirectory = std::move(folder);
    request.environment = GitEnvironment::unattended();
    co_return co_await runProcess(std::move(request));
}

QJsonObject stringProperty(const QString &description = {})
{
    QJsonObject property{{u"type"_s, u"string"_s}};
    if (!description.isEmpty())
        property.insert(u"description"_s, description);
    return property;
}

QJsonObject tool(const QString &name, const QString &description, const QJsonObject &properties,
                 const QStringList &required)
{
    return {{u"name"_s, name},
            {u"description"_s, description},
            {u"input_schema"_s,
             QJsonObject{{u"type"_s, u"object"_s},
                         {u"properties"_s, properties},
                         {u"required"_s, QJsonArray::fromStringList(required)}}}};
}

// Orders texts by their code points: UTF-16 units compare so except that
// surrogates (above U+FFFF) must come after U+E000 to U+FFFF.
int codePointCompare(QStringView a, QStringView b)
{
    // Swaps the two ranges without overlap: surrogates move to F800-FFFF and E000-FFFF moves down
    // to D800-F7FF. U+1F600 begins with D83D, which becomes F83D, and so sorts after U+FB01, which
    // becomes F301.
    const auto key = [](char16_t unit) -> int {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            return unit + 0x2000;
        if (unit >= 0xE000)
            return unit - 0x800;
        return unit;
    };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int left = key(a[i].unicode());
        const int right = key(b[i].unicode());
        if (left != right)
            return left < right ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first.
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

struct Entry
{
    QString name;
    QString sortKey; // the name composed (NFC)
    bool folder = false;
    qint64 size = 0;
};

// A folder's direct entries, links not followed; nothing when it cannot be read.
std::optional<QList<Entry>> entriesOf(const QString &folder)
{
    DIR *directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return std::nullopt;
    QList<Entry> entries;
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat status
        { };
        // A link is described as itself, so one to a folder is listed as a file with the link's
        // own size. An entry whose status cannot be read stays in the list as a file of 0 bytes.
        const bool known = ::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0;
        Entry read;
        read.name = QFile::decodeName(entry->d_name);
        // The same accented name can be stored composed or decomposed; sorting uses one form,
        // while the answer keeps the name as it is on disk.
        read.sortKey = read.name.normalized(QString::NormalizationForm_C);
        read.folder = known && S_ISDIR(status.st_mode);
        read.size = known ? qint64(status.st_size) : 0;
        entries.append(std::move(read));
    }
    ::closedir(directory);
    return entries;
}

// The bytes without a multi-byte character the cut split at their end.
QByteArray withoutSplitCharacter(QByteArray bytes)
{
    // Looks for the lead byte of the last character and drops it if the character needs more bytes
    // than are left. A cut after E2 82, the first two bytes of "€", finds E2 at 2 back with length
    // 3, so both go; with all three bytes present nothing is removed. Three steps are enough,
    // since a four-byte character with its lead 4 back is complete.
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = uchar(bytes.at(bytes.size() - back));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back)
            bytes.truncate(bytes.size() - back);
        break;
    }
    return bytes;
}

std::optional<QString> decodedUtf8(const QByteArray &bytes)
{
    // Stateless makes an unfinished character at the end an error instead of input held for a next
    // call. The decoding runs on conversion to QString, so hasError() is only meaningful after
    // that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The path as the tools take it: no slashes or spaces around it, and
// backslashes as slashes.
QString cleanedPath(const QString &path)
{
    // A leading slash does not make the path absolute: "/src/main.cpp/" becomes "src/main.cpp" and
    // is looked up below the root.
    qsizetype start = 0;
    qsizetype end = path.size();
    const auto trimmed = [](QChar c) { return c == u'/' || c == u' '; };
    while (start < end && trimmed(path[start]))
        ++start;
    while (end > start && trimmed(path[end - 1]))
        --end;
    QString cleaned = path.mid(start, end - start);
    cleaned.replace(u'\\', u'/');
    return cleaned;
}

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

const QJsonArray &RepoReader::tools()
{
    // The names and input keys here must match those run() looks for.
    static const QJsonArray definitions{
        tool(u"list_dir"_s,
             u"Lista archivos y carpetas de una carpeta del repositorio (ruta relativa a la raíz; \"\" o \".\" es la "
             "raíz). Se omiten carpetas generadas como node_modules o .git."_s,
             {{u"path"_s, stringProperty()}}, {u"path"_s}),
        tool(u"read_file"_s,
             u"Lee un archivo de texto del repositorio (ruta relativa). Los archivos muy grandes se cortan."_s,
             {{u"path"_s, stringProperty()}}, {u"path"_s}),
        tool(u"search"_s,
             u"Busca un texto (sin distinguir mayúsculas) en los archivos del repositorio y devuelve ruta:línea: "
             "texto. Máximo 80 resultados."_s,
             {{u"text"_s, stringProperty()}, {u"path"_s, stringProperty(u"Carpeta donde buscar; vacío = todo"_s)}},
             {u"text"_s}),
    };
    return definitions;
}

QString RepoReader::run(const QString &name, const QJsonObject &input) const
{
    // A missing or non-string path becomes empty, which list() takes as the root.
    const QString path = input.value(u"path"_s).toString();
    if (name == u"list_dir"_s)
        return list(path);
    if (name == u"read_file"_s)
        return read(path);
    if (name == u"search"_s)
        return search(input.value(u"text"_s).toString(), path);
    return u"Herramienta desconocida."_s;
}

QCoro::Task<RepoReader> RepoReader::open(QString root)
{
    const QString folder = RepoFiles::resolved(root);
    // No set means that git gives no rule and mayRead() lets names through; an empty set means
    // that it refuses all of them.
    std::optional<QSet<QString>> files;
    try {
        const QStringList inside{u"rev-parse"_s, u"--is-inside-work-tree"_s};
        const ProcessResult repository = co_await runGit(folder, inside);
        if (repository.succeeded() && repository.standardOutput.trimmed() == "true") {
            // Tracked files, and new ones git would add, less any git ignores.
            const QStringList listed{u"ls-files"_s, u"-z"_s, u"--cached"_s, u"--others"_s, u"--exclude-standard"_s};
            const QStringList ignored{u"ls-files"_s, u"-z"_s, u"--cached"_s, u"--ignored"_s, u"--exclude-standard"_s};
            const ProcessResult all = co_await runGit(folder, listed);
            const ProcessResult left = co_await runGit(folder, ignored);
            // Set before the results are checked, so inside a work tree a listing that git reports
            // as failed leaves the empty set and no file is readable.
            files = QSet<QString>();
            // A tracked file that also matches an ignore rule appears in both listings, and the
            // subtraction takes it out.
            if (all.succeeded() && left.succeeded())
                *files = gitPaths(all.standardOutput).subtract(gitPaths(left.standardOutput));
        }
    } catch (const std::exception &failure) {
        // Without git nothing says what is ignored: the other rules still hold.
        qCWarning(appLog, "Tavorn: no se pudo preguntar a git qué archivos sigue: %s", failure.what());
    }
    co_return RepoReader(std::move(root), std::move(files));
}

bool RepoReader::isSecret(const QString &fileName)
{
    // Lower case first, so "Server.KEY" matches ".key".
    const QString name = fileName.toLower();
    static const QString endings[] = {u".pem"_s, u".p8"_s, u".p12"_s, u".key"_s, u".provisionprofile"_s, u".jks"_s};
    static const QString names[] = {u".netrc"_s, u".npmrc"_s, u".pgpass"_s};
    // Every ssh private key (id_rsa, id_ecdsa, id_ed25519_sk…): no extension.
    const bool sshKey = name.startsWith(u"id_"_s) && !name.contains(u'.');
    // ".env" is matched as a beginning, which covers ".env.local"; "credentials" and "secret"
    // count anywhere in the name, while the entries of names must match it whole.
    return sshKey || name.startsWith(u".env"_s)
        || std::any_of(std::begin(endings), std::end(endings), [&](const QString &e) { return name.endsWith(e); })
        || name.contains(u"credentials"_s) || name.contains(u"secret"_s)
        || std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool RepoReader::holdsSecret(const QByteArray &bytes)
{
    // The two markers are looked for separately because the kind of key, such as RSA or EC, may
    // stand between them.
    if (bytes.contains("-----BEGIN") && bytes.contains("PRIVATE KEY-----"))
        return true;
    // A token in a remote's address, and npm's and yarn's registry tokens.
    if (bytes.contains("x-access-token:") || bytes.contains("_authToken=") || bytes.contains("npmAuthToken"))
        return true;
    if (!bytes.contains("service_account"))
        return false;
    // The plain search above spares most files this pattern, which allows spaces around the colon.
    // Latin-1 maps every byte to one character, so the bytes need not be valid UTF-8.
    static const QRegularExpression serviceAccount(uR"("type"\s*:\s*"service_account")"_s);
    return serviceAccount.match(QString::fromLatin1(bytes)).hasMatch();
}

bool RepoReader::mayRead(const QString &relativePath) const
{
    if (relativePath.split(u'/').contains(u".git"_s))
        return false;
    // The set holds paths relative to the folder git ran in, so the argument must be relative to
    // the resolved root and use forward slashes.
    return !m_gitFiles || m_gitFiles->contains(relativePath);
}

QString RepoReader::resolvedRoot() const
{
    return RepoFiles::resolved(m_root);
}

std::optional<QString> RepoReader::resolve(const QString &path) const
{
    const QString cleaned = cleanedPath(path);
    const QString candidate = cleaned.isEmpty() || cleaned == u"."_s ? m_root : m_root + u'/' + cleaned;
    // Links are followed before the comparison, so both "../other" and a link inside the folder
    // that leads out of it are refused. A missing file still gets a path, and the caller reports
    // that it does not exist.
    const QString resolved = RepoFiles::resolved(candidate);
    if (!RepoFiles::isWithin(resolved, resolvedRoot()))
        return std::nullopt;
    return resolved;
}

QString RepoReader::list(const QString &path) const
{
    const std::optional<QString> folder = resolve(path);
    if (!folder)
        return outsideAnswer;
    std::optional<QList<Entry>> entries = entriesOf(*folder);
    if (!entries)
        return u"No existe esa carpeta."_s;
    entries->removeIf([](const Entry &entry) {
        return entry.name == u".DS_Store"_s || RepoFiles::isSkippedFolder(QFile::encodeName(entry.name));
    });
    std::stable_sort(entries->begin(), entries->end(),
                     [](const Entry &a, const Entry &b) { return codePointCompare(a.sortKey, b.sortKey) < 0; });
    QStringList lines;
    // Folders end in a slash and files carry their size, as in "src/" and "main.cpp (120 B)".
    for (const Entry &entry : std::as_const(*entries))
        lines.append(entry.folder ? entry.name + u'/' : u"%1 (%2 B)"_s.arg(entry.name).arg(entry.size));
    return lines.isEmpty() ? u"(vacía)"_s : lines.join(u'\n');
}

QString RepoReader::read(const QString &path) const
{
    const std::optional<QString> file = resolve(path);
    if (!file)
        return outsideAnswer;
    // The name asked for and the name it leads to: a harmless link to a key
    // is refused, and so is a key's name on a link to anything.
    if (isSecret(lastComponent(*file)) || isSecret(lastComponent(cleanedPath(path))))
        return secretNameAnswer;
    const QString root = resolvedRoot();
    // With root "/repo", "/repo/src/a.c" gives "src/a.c": the root's length plus one for the
    // slash. The root "/" already includes that slash.
    const QString relative = *file == root ? QString() : file->mid(root.size() + (root.endsWith(u'/') ? 0 : 1));
    if (relative.split(u'/').contains(u".git"_s))
        return secretNameAnswer;
    // Comes before the check against git's set, so that a missing file is reported as missing
    // rather than as ignored.
    const std::optional<RepoFiles::FileBytes> read = RepoFiles::readRegular(QFile::encodeName(*file), maxReadBytes);
    if (!read)
        return u"No existe ese archivo."_s;
    if (!mayRead(relative))
        return ignoredAnswer;
    if (holdsSecret(read->bytes))
        return secretContentAnswer;
    const bool cut = read->size > maxReadBytes;
    // Only a cut file may lose a split last character; a whole file that ends in half a character
    // is answered as not being text.
    const std::optional<QString> text = decodedUtf8(cut ? withoutSplitCharacter(read->bytes) : read->bytes);
    if (!text)
        return u"No es un archivo de texto."_s;
    if (!cut)
        return *text;
    return *text + u"\n…(cortado: %1 bytes en total)"_s.arg(read->size);
}

} // namespace tavorn
