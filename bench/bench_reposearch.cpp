// The repository reader on a large code folder: `search` for a word over a
// generated repository of 20,000 text files (about 200 MB, a few matches deep
// in big files), beside `git grep -F -n` on the same tree in the same run, and
// `read_file` of a 150,001-byte file. Medians over repeated runs, warm cache.
#include "ai/RepoReader.h"
#include "support/Figures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;

using tavorn::bench::medianMs;
using tavorn::bench::print;

namespace {

constexpr int folderCount = 200;
constexpr int filesPerFolder = 100;
// With the newline codeText() adds, 19,950 small files of 9,651 bytes and 50 big ones of 140,025
// come to about 199.5 MB.
constexpr qsizetype smallFileBytes = 9'650;
constexpr qsizetype bigFileBytes = 140'000;
constexpr int bigFileEvery = 400; // one file in this many is big and ends in a match
constexpr int runs = 9;
const QByteArray word = "zanahoria";

// Waits up to ten minutes and returns standard output. A git that cannot start, crashes or
// overruns ends the benchmark. The exit code is not looked at; git grep, for one, exits with 1
// when nothing matches.
QByteArray git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(u"/usr/bin/git"_s, arguments);
    if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit)
        qFatal("git %s failed: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// Replaces what the file held. Its folder must exist already, and the data is flushed when the
// QFile goes out of scope.
void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

// Lines of code-like text that never hold the word.
QByteArray codeText(qsizetype bytes, QRandomGenerator &random)
{
    // The searched word must stay out of this list, or the matches would no longer be one for each
    // big file.
    static const QByteArrayList words{"const",   "value",  "return", "function", "import", "export", "login",
                                      "usuario", "render", "state",  "props",    "await",  "async",  "config"};
    QByteArray text;
    // The last line can overshoot before the cut: at most eight words of nine bytes with their
    // spaces, five digits and two more, 79 bytes. The spare 80 avoids a reallocation.
    text.reserve(bytes + 80);
    while (text.size() < bytes) {
        for (int w = 0; w < 8; ++w) {
            text += words.at(random.bounded(words.size()));
            text += ' ';
        }
        text += QByteArray::number(random.bounded(100000)) + ";\n";
    }
    // The cut can fall in the middle of a line, so a newline closes it and the match appended by
    // makeTree() starts a line of its own. The result is one byte longer than asked.
    text.truncate(bytes);
    text += '\n';
    return text;
}

qint64 makeTree(const QString &root)
{
    QRandomGenerator random(7);
    qint64 total = 0;
    for (int d = 0; d < folderCount; ++d) {
        const QString folder = root + u"/src/m%1"_s.arg(d);
        QDir().mkpath(folder);
        for (int f = 0; f < filesPerFolder; ++f) {
            // Counted over the whole tree: files 399, 799 and so on, 50 in all, the first being
            // f99.ts in folder m3.
            const bool big = (d * filesPerFolder + f) % bigFileEvery == bigFileEvery - 1;
            QByteArray content = codeText(big ? bigFileBytes : smallFileBytes, random);
            if (big)
                content += "const " + word + " = true;\n";
            total += content.size();
            write(folder + u"/f%1.ts"_s.arg(f), content);
        }
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    const QString root = dir.path();
    const qint64 bytes = makeTree(root);
    git(root, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
    // git grep searches tracked files, so the tree has to be in the index; no commit is needed for
    // that.
    git(root, {u"add"_s, u"-A"_s});
    print("reposearch_tree", double(bytes) / 1e6, "MB");

    const RepoReader reader(root);
    const QJsonObject query{{u"text"_s, QString::fromLatin1(word)}};
    // The reader's lines are separated by newlines with none at the end, hence the one added; git
    // ends each line with one. For 50 matches that is 49 + 1 against 50.
    const qsizetype ours = reader.run(u"search"_s, query).count(u'\n') + 1;
    const qsizetype theirs = git(root, {u"grep"_s, u"-F"_s, u"-n"_s, QString::fromLatin1(word)}).count('\n');
    // Times are only worth comparing if both found the same number of lines, so a difference stops
    // the run before anything is timed.
    if (ours != theirs)
        qFatal("search found %lld lines, git grep %lld", qlonglong(ours), qlonglong(theirs));

    const double searchMs = medianMs(runs, [&] { (void)reader.run(u"search"_s, query); });
    // This includes starting a git process for each sample, while the reader runs inside this one.
    const double gitGrepMs = medianMs(runs, [&] {
        (void)git(root, {u"grep"_s, u"-F"_s, u"-n"_s, QString::fromLatin1(word)});
    });
    print("reposearch_search", searchMs, "ms");
    print("reposearch_git_grep", gitGrepMs, "ms");
    // Below 1 the reader is the faster of the two.
    print("reposearch_ratio", searchMs / gitGrepMs, "x");

    // Written only now, so that the searches above ran without it. It is a single line with no
    // newline.
    write(root + u"/over.txt"_s, QByteArray(150'001, 'a'));
    const QJsonObject file{{u"path"_s, u"over.txt"_s}};
    print("reporead_150001_bytes", medianMs(runs, [&] { (void)reader.run(u"read_file"_s, file); }), "ms");
    return 0;
}
