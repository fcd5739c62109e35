#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

namespace tavorn {

// Read-only access to one code folder for a model on the Messages API: the
// tools list_dir, read_file and search, run by name, always answering with a
// text the model gets back as the tool's result (never an error). It never
// writes and never leaves its root: every path, and every file a search
// meets, is resolved with its symbolic links and refused outside the root.
// Generated folders are left out of listings and searches, files that may
// hold secrets are never read, and only regular files are opened, without
// waiting on a FIFO. Every answer is small enough to go back to the model.
// What is never read or searched: anything under a .git folder, files whose
// name says they may hold secrets, files whose content holds one and, in a
// git repository, every file git ignores.
class RepoReader
{
public:
    // With `gitFiles` (paths below the root) only those files are read and
    // searched; without, the folder is taken to be outside git.
    explicit RepoReader(QString root, std::optional<QSet<QString>> gitFiles = std::nullopt)
        : m_root(std::move(root)), m_gitFiles(std::move(gitFiles))
    { }

    // A reader of `root` that, when the folder is in a git repository, reads
    // only the files git tracks or would track (none it ignores); a repository
    // whose files git cannot list gives a reader that reads nothing.
    static QCoro::Task<RepoReader> open(QString root);

    const QString &root() const { return m_root; }

    // The three tool definitions sent with every Messages API call.
    static const QJsonArray &tools();

    // Runs one tool call; an unknown name answers "Herramienta desconocida.".
    QString run(const QString &name, const QJsonObject &input) const;

    // Whether a file of this name (the last path component) may hold secrets.
    static bool isSecret(const QString &fileName);
    // Whether these bytes hold a secret: a private key block, a cloud service
    // account, a token in a git address or a package registry token.
    static bool holdsSecret(const QByteArray &bytes);
    // Whether the file at this path below the root may be read: not inside
    // a .git folder and, in a git repository, one git does not ignore.
    bool mayRead(const QString &relativePath) const;

    // The most bytes of a file that are read; a search passes larger ones over.
    static constexpr qint64 maxReadBytes = 150'000;
    // The most result lines of a search, and characters of each.
    static constexpr int maxSearchResults = 80;
    static constexpr int maxLineCharacters = 200;
    static constexpr int maxSearchCharacters = 40'000;

private:
    QString list(const QString &path) const;
    QString read(const QString &path) const;
    QString search(const QString &text, const QString &path) const;

    // The path inside the root, symbolic links resolved; nothing outside it.
    std::optional<QString> resolve(const QString &path) const;
    QString resolvedRoot() const;

    QString m_root;
    std::optional<QSet<QString>> m_gitFiles;
};

} // namespace tavorn
