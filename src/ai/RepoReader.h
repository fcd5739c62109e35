#pragma once

#include <QJsonArray>
#include <QJsonObject>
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
class RepoReader
{
public:
    explicit RepoReader(QString root) : m_root(std::move(root)) { }

    const QString &root() const { return m_root; }

    // The three tool definitions sent with every Messages API call.
    static const QJsonArray &tools();

    // Runs one tool call; an unknown name answers "Herramienta desconocida.".
    QString run(const QString &name, const QJsonObject &input) const;

    // Whether a file of this name (the last path component) may hold secrets.
    static bool isSecret(const QString &fileName);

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
};

} // namespace tavorn
