#include "ai/RepoFiles.h"
#include "ai/RepoReader.h"
#include "platform/Text.h"

#include <QFile>
#include <QStringDecoder>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// One file the walk met: where to open it and the path the answer names.
struct Candidate
{
    QByteArray openPath;
    QByteArray shownPath; // below the root, as walked
};

// The text sought. Most searches are for plain ASCII words: then files are
// first scanned as bytes, ignoring ASCII case, and only a file that may hold
// a match is decoded. Two characters outside ASCII fold to ASCII letters
// (the Kelvin sign to k, the long s to s): a file holding one of them the
// needle could match is decoded too.
struct Needle
{
    QString text;
    QByteArray lowerAscii; // empty when the text is not ASCII
    QList<QByteArray> foldingToAscii;

    explicit Needle(const QString &sought) : text(sought)
    {
        bool ascii = std::all_of(sought.begin(), sought.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii)
            return;
        lowerAscii = sought.toLatin1().toLower();
        if (lowerAscii.contains('k'))
            foldingToAscii.append("\xE2\x84\xAA"); // U+212A KELVIN SIGN
        if (lowerAscii.contains('s'))
            foldingToAscii.append("\xC5\xBF"); // U+017F LATIN SMALL LETTER LONG S
    }

    bool mayMatch(const QByteArray &bytes) const
    {
        if (lowerAscii.isEmpty())
            return true;
        if (containsIgnoringAsciiCase(bytes))
            return true;
        return std::any_of(foldingToAscii.begin(), foldingToAscii.end(),
                           [&](const QByteArray &folding) { return bytes.contains(folding); });
    }

    bool containsIgnoringAsciiCase(const QByteArray &bytes) const
    {
        const char first = lowerAscii.at(0);
        const char firstUpper = char(QChar::toUpper(uchar(first)));
        const qsizetype length = lowerAscii.size();
        const char *data = bytes.constData();
        const char *end = data + bytes.size();
        const char *at = data;
        while (end - at >= length) {
            // The next place the first letter starts, in either case.
            const char *lower = static_cast<const char *>(std::memchr(at, first, size_t(end - at - length + 1)));
            const char *upper = first == firstUpper
                ? nullptr
                : static_cast<const char *>(
                    std::memchr(at, firstUpper, size_t((lower ? lower : end - length + 1) - at)));
            const char *start = upper ? upper : lower;
            if (!start)
                return false;
            qsizetype i = 1;
            while (i < length && asciiLower(start[i]) == lowerAscii.at(i))
                ++i;
            if (i == length)
                return true;
            at = start + 1;
        }
        return false;
    }

    static char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }
};

// The result lines of one file, at most `limit`.
QStringList matchesIn(const Candidate &candidate, const Needle &needle, int limit)
{
    const std::optional<RepoFiles::FileBytes> file
        = RepoFiles::readRegular(candidate.openPath, RepoReader::maxReadBytes, RepoReader::maxReadBytes);
    if (!file || !needle.mayMatch(file->bytes) || RepoReader::holdsSecret(file->bytes))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file->bytes);
    if (decoder.hasError() || !text.contains(needle.text, Qt::CaseInsensitive))
        return {};
    const QString shown = QFile::decodeName(candidate.shownPath);
    QStringList results;
    qsizetype number = 0;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        ++number;
        // A line ending in "\r\n" is one line too.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.contains(needle.text, Qt::CaseInsensitive))
            continue;
        results.append(shown + u':' + QString::number(number) + u": "_s
                       + Text::leftGraphemes(line.toString(), RepoReader::maxLineCharacters));
        if (results.size() == limit)
            break;
    }
    return results;
}

// The walk over a folder, depth first in the order the file system lists
// entries, yielding the files to search: skipped folders are not entered,
// secret-named files, files the reader may not read and anything but regular
// files are passed over, and a
// symbolic link counts only when it leads to a regular file inside the root
// (never into a folder, so a loop of links cannot hold the walk).
class Walk
{
public:
    Walk(const RepoReader &reader, const QString &folder, const QString &root)
        : m_reader(reader), m_root(root), m_rootPrefix(QFile::encodeName(root.endsWith(u'/') ? root : root + u'/'))
    {
        enter(QFile::encodeName(folder));
    }

    // Up to `count` more files; fewer only at the end of the walk.
    QList<Candidate> next(qsizetype count)
    {
        QList<Candidate> found;
        while (found.size() < count && !m_levels.isEmpty()) {
            Level &level = m_levels.last();
            if (level.next == level.entries.size()) {
                m_levels.removeLast();
                continue;
            }
            const Listed entry = level.entries.at(level.next++);
            consider(entry, found);
        }
        return found;
    }

private:
    struct Listed
    {
        QByteArray path;
        QByteArray name;
        unsigned char type;
    };

    // One folder being walked: its entries and the next one to look at.
    struct Level
    {
        QList<Listed> entries;
        qsizetype next = 0;
    };

    // A folder's entries are walked next, before the rest of its parent's.
    void enter(const QByteArray &folder)
    {
        DIR *directory = ::opendir(folder.constData());
        if (!directory)
            return;
        Level level;
        const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
        while (const dirent *entry = ::readdir(directory)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            level.entries.append({prefix + name, name, entry->d_type});
        }
        ::closedir(directory);
        if (!level.entries.isEmpty())
            m_levels.append(std::move(level));
    }

    static unsigned char typeOf(const QByteArray &path)
    {
        struct stat status
        { };
        if (::lstat(path.constData(), &status) != 0)
            return DT_UNKNOWN;
        if (S_ISDIR(status.st_mode))
            return DT_DIR;
        if (S_ISREG(status.st_mode))
            return DT_REG;
        return S_ISLNK(status.st_mode) ? DT_LNK : DT_UNKNOWN;
    }

    void consider(const Listed &entry, QList<Candidate> &found)
    {
        const unsigned char type = entry.type == DT_UNKNOWN ? typeOf(entry.path) : entry.type;
        if (type == DT_DIR) {
            if (!RepoFiles::isSkippedFolder(entry.name))
                enter(entry.path);
            return;
        }
        if ((type != DT_REG && type != DT_LNK) || RepoReader::isSecret(QFile::decodeName(entry.name)))
            return;
        const QByteArray shown = entry.path.mid(m_rootPrefix.size());
        if (!m_reader.mayRead(QFile::decodeName(shown)))
            return;
        if (type == DT_REG) {
            found.append({entry.path, shown});
            return;
        }
        const QString target = RepoFiles::resolved(QFile::decodeName(entry.path));
        const QByteArray targetPath = QFile::encodeName(target);
        struct stat status
        { };
        if (!RepoFiles::isWithin(target, m_root) || ::stat(targetPath.constData(), &status) != 0
            || !S_ISREG(status.st_mode) || RepoReader::isSecret(target.mid(target.lastIndexOf(u'/') + 1))
            || !m_reader.mayRead(QFile::decodeName(targetPath.mid(m_rootPrefix.size()))))
            return;
        found.append({targetPath, shown});
    }

    const RepoReader &m_reader;
    QString m_root;
    QByteArray m_rootPrefix;
    QList<Level> m_levels; // the innermost last
};

} // namespace

QString RepoReader::search(const QString &text, const QString &path) const
{
    if (text.isEmpty())
        return u"Falta el texto a buscar."_s;
    const std::optional<QString> folder = resolve(path);
    if (!folder)
        return u"Esa ruta está fuera del repositorio."_s;

    const Needle needle(text);
    Walk walk(*this, *folder, resolvedRoot());
    QStringList results;
    // Files are read on every core, a batch at a time, and their results
    // taken in walk order, so the first 80 are those a walk one file after
    // the other would find. Batches grow: an early match answers quickly.
    qsizetype batchSize = 16;
    while (results.size() < maxSearchResults) {
        const QList<Candidate> batch = walk.next(batchSize);
        if (batch.isEmpty())
            break;
        const QList<QStringList> found = QtConcurrent::blockingMapped(
            batch, [&needle](const Candidate &candidate) { return matchesIn(candidate, needle, maxSearchResults); });
        for (const QStringList &lines : found) {
            results.append(lines.mid(0, maxSearchResults - results.size()));
            if (results.size() == maxSearchResults)
                break;
        }
        batchSize = std::min<qsizetype>(batchSize * 2, 512);
    }
    if (results.isEmpty())
        return u"Sin resultados."_s;
    return Text::leftGraphemes(results.join(u'\n'), maxSearchCharacters);
}

} // namespace tavorn
