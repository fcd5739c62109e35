// The GitHub REST client against the GitHub stand-in of tavorn-services.
#include "BlockingWait.h"
#include "FailureText.h"
#include "GitHubServices.h"
#include "TavornTest.h"

#include "github/GitHubClient.h"
#include "github/GitHubError.h"
#include "github/RepoName.h"
#include "platform/Json.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::test::blockingWait;
using tavorn::test::failureText;

namespace {

// Builds one release as the REST API would send it. The date is a QJsonValue so that a test can
// pass Null for a release that was never published. All six keys are set on each call, so a test
// that needs one missing removes it from the result.
QJsonObject release(qint64 id, const QString &tag, const QJsonValue &publishedAt, bool draft = false,
                    bool prerelease = false)
{
    return {{u"id"_s, id},
            {u"tag_name"_s, tag},
            {u"draft"_s, draft},
            {u"prerelease"_s, prerelease},
            {u"published_at"_s, publishedAt},
            {u"html_url"_s, u"https://github.com/octo/app/releases/"_s + tag}};
}

// The merge date, not the state, tells a merged pull from one merely closed: both have the state
// "closed", and an unmerged one has Null here.
QJsonObject pull(qint64 number, const QJsonValue &mergedAt, const QString &state = u"closed"_s)
{
    return {{u"number"_s, number},
            {u"title"_s, u"PR %1"_s.arg(number)},
            {u"html_url"_s, u"https://github.com/octo/app/pull/%1"_s.arg(number)},
            {u"labels"_s, QJsonArray()},
            {u"head"_s, QJsonObject{{u"ref"_s, u"b"_s}}},
            {u"merged_at"_s, mergedAt},
            {u"state"_s, state}};
}

// A GitHub archive made by real tar: one top folder holding the files.
QString makeArchive(const QTemporaryDir &dir, const QHash<QString, QByteArray> &files)
{
    // The folder name is repeated in the tar call below and both must agree. It stands for the
    // wrapper folder that a download has to strip.
    const QString top = dir.filePath(u"octo-app-1a2b3c"_s);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString path = top + u'/' + it.key();
        // A key may hold a path: "src/main.c" needs the folder src first, since QFile::open
        // creates no folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // The size check catches a short write. The file is closed at the end of each turn of the
        // loop, so its bytes are on disk before tar reads them.
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            qFatal("cannot write %s", qPrintable(path));
    }
    const QString archive = dir.filePath(u"archive.tar.gz"_s);
    // With -C the entry names start at octo-app-1a2b3c/ and not at the temporary path. The archive
    // lies beside that folder, not in it, so tar does not pack its own output. Any result but 0
    // ends the run, including tar not starting.
    if (QProcess::execute(u"tar"_s, {u"-czf"_s, archive, u"-C"_s, dir.path(), u"octo-app-1a2b3c"_s}) != 0)
        qFatal("tar failed");
    return archive;
}

} // namespace

class GitHubClientTest : public QObject
{
    Q_OBJECT

    test::GitHubServices m_services;

    // Makes a fresh client for each call, so no state passes from one request to the next through
    // the client. std::nullopt gives a client that is not connected. The default token is also the
    // one that the private repository of the download test asks for.
    GitHubClient client(std::optional<QString> token = u"gho_test"_s)
    {
        return GitHubClient(std::move(token), m_services.endpoints());
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. Checks such as "exactly one
    // request" or "no request at all" depend on it.
    void init() { m_services.stubs.clearRequestLog(); }

    void statusTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("text");
        // Texts used by more than one row. The 401 text is the same with and without a token,
        // while the rate limit has two: a connected user is told to wait, an unconnected one to
        // connect.
        const QString unauthorized
            = u"[unauthorized] GitHub ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s;
        const QString wait = u"GitHub ha pedido esperar un poco. Tavorn volverá a mirar más tarde."_s;
        const QString connect = u"GitHub limita las consultas sin conectar. Conecta tu cuenta para seguir."_s;
        QTest::newRow("401 with token") << 401 << u"10"_s << true << unauthorized;
        QTest::newRow("401 without token") << 401 << u"10"_s << false << unauthorized;
        // A 403 has two meanings, and the remaining count decides. With "0" it is the rate limit;
        // with "12", two rows below, it is a plain error that shows its number.
        QTest::newRow("403 rate-limited, token") << 403 << u"0"_s << true << wait;
        QTest::newRow("403 rate-limited, no token") << 403 << u"0"_s << false << connect;
        QTest::newRow("403 not rate-limited")
            << 403 << u"12"_s << true << u"GitHub ha respondido con un error (403)."_s;
        // A 429 is the rate limit by itself: 12 requests remaining do not change the text.
        QTest::newRow("429 with token") << 429 << u"12"_s << true << wait;
        QTest::newRow("429 without token") << 429 << u"12"_s << false << connect;
        QTest::newRow("404 with token") << 404 << u"10"_s << true
                                        << u"No encuentro ese repositorio o tu cuenta no tiene acceso."_s;
        QTest::newRow("404 without token")
            << 404 << u"10"_s << false
            << u"No encuentro ese repositorio. Si es privado, conecta tu cuenta de GitHub."_s;
        QTest::newRow("500") << 500 << u"10"_s << false << u"GitHub ha respondido con un error (500)."_s;
        // "decoded" is a marker of this table, not a text of the client. statusTable() turns it
        // into the "no error" that failureText gives when nothing was thrown.
        QTest::newRow("201 decodes like 200") << 201 << u"10"_s << true << u"decoded"_s;
    }
    void statusTable()
    {
        QFETCH(int, status);
        QFETCH(QString, remaining);
        QFETCH(bool, token);
        QFETCH(QString, text);
        // The body is a valid user for each row, so the status, the header and the token alone
        // make the difference between the rows.
        const QJsonObject answer{{u"status"_s, status},
                                 {u"headers"_s, QJsonObject{{u"X-RateLimit-Remaining"_s, remaining}}},
                                 {u"body"_s, QJsonObject{{u"login"_s, u"octo"_s}}}};
        m_services.load(QJsonObject{{u"answers"_s, QJsonObject{{u"/user"_s, answer}}}});
        const GitHubClient github = client(token ? std::optional(u"gho_test"_s) : std::nullopt);
        const QString failure = failureText<GitHubError>(github.user());
        QCOMPARE(failure, text == u"decoded"_s ? u"no error"_s : text);
    }

    void requestsCarrySortedQueriesAndTheHeaders()
    {
        m_services.load(
            QJsonObject{{u"repos"_s, QJsonArray{QJsonObject{{u"id"_s, 1}, {u"full_name"_s, u"octo/app"_s}}}}});
        // Three calls to three different paths, so each can be picked from the log by its path.
        // The last one goes out without a token.
        blockingWait(client().mergedPulls(u"octo/app"_s));
        blockingWait(client().user());
        blockingWait(client(std::nullopt).releases(u"octo/app"_s));

        const auto merged = m_services.requests(u"GET"_s, u"/repos/octo/app/pulls"_s);
        QCOMPARE(merged.size(), 1);
        // The keys are in alphabetical order. The query can only ask for closed pulls, which
        // include unmerged ones, so dropping those is left to the client.
        QCOMPARE(merged.first().query, u"direction=desc&per_page=60&sort=updated&state=closed"_s);
        QCOMPARE(merged.first().header("accept"), "application/vnd.github+json");
        QCOMPARE(merged.first().header("x-github-api-version"), "2022-11-28");
        QCOMPARE(merged.first().header("user-agent"), "Tavorn");
        // The log shows the token masked, so this proves that a bearer token was sent, but not
        // which one.
        QCOMPARE(merged.first().header("authorization"), "Bearer ***");

        const auto user = m_services.requests(u"GET"_s, u"/user"_s);
        QCOMPARE(user.size(), 1);
        QVERIFY(user.first().query.isEmpty());

        const auto anonymous = m_services.requests(u"GET"_s, u"/repos/octo/app/releases"_s);
        QCOMPARE(anonymous.first().query, u"per_page=30"_s);
        QVERIFY(anonymous.first().header("authorization").isNull());
    }

    void releasesArePublishedOnesNewestFirstInStableOrder()
    {
        // The draft has the newest date and still must go, so its flag decides and not its date.
        // "undated" goes for its Null date, while the prerelease stays. The twins share a date and
        // must keep the order they came in: pre (May), twinA, twinB (March), old (January).
        const QJsonArray releases{release(1, u"old"_s, u"2024-01-01T00:00:00Z"_s),
                                  release(2, u"draft"_s, u"2024-06-01T00:00:00Z"_s, true),
                                  release(3, u"pre"_s, u"2024-05-01T00:00:00Z"_s, false, true),
                                  release(4, u"undated"_s, QJsonValue::Null),
                                  release(5, u"twinA"_s, u"2024-03-01T00:00:00Z"_s),
                                  release(6, u"twinB"_s, u"2024-03-01T00:00:00Z"_s)};
        m_services.load(QJsonObject{
            {u"repos"_s,
             QJsonArray{QJsonObject{{u"id"_s, 1}, {u"full_name"_s, u"octo/app"_s}, {u"releases"_s, releases}}}}});
        QStringList tags;
        for (const GitHubRelease &r : blockingWait(client().releases(u"octo/app"_s)))
            tags.append(r.tagName);
        QCOMPARE(tags, (QStringList{u"pre"_s, u"twinA"_s, u"twinB"_s, u"old"_s}));

        // A release without "draft" fails the whole list.
        QJsonObject broken = release(7, u"x"_s, u"2024-01-01T00:00:00Z"_s);
        broken.remove(u"draft"_s);
        // The first release is sound, so a client that merely skipped the bad entry would return
        // one release and not throw.
        m_services.load(QJsonObject{{u"repos"_s,
                                     QJsonArray{QJsonObject{{u"id"_s, 1},
                                                            {u"full_name"_s, u"octo/app"_s},
                                                            {u"releases"_s, QJsonArray{releases.at(0), broken}}}}}});
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, blockingWait(client().releases(u"octo/app"_s)));
    }

    void mergedPullsDropUnmergedAndSortByMerge()
    {
        // 2 is closed but unmerged and 5 is open, so both drop out. 3 and 4 were merged at the
        // same moment and keep their order ahead of 1, which gives 3, 4, 1. Only 5 counts as open.
        const QJsonArray pulls{pull(1, u"2024-01-01T00:00:00Z"_s), pull(2, QJsonValue::Null),
                               pull(3, u"2024-02-01T00:00:00Z"_s), pull(4, u"2024-02-01T00:00:00Z"_s),
                               pull(5, QJsonValue::Null, u"open"_s)};
        m_services.load(QJsonObject{
            {u"repos"_s, QJsonArray{QJsonObject{{u"id"_s, 1}, {u"full_name"_s, u"octo/app"_s}, {u"pulls"_s, pulls}}}}});
        QList<qint64> numbers;
        for (const GitHubPull &p : blockingWait(client().mergedPulls(u"octo/app"_s)))
            numbers.append(p.number);
        QCOMPARE(numbers, (QList<qint64>{3, 4, 1}));
        QCOMPARE(blockingWait(client().openPulls(u"octo/app"_s)).size(), 1);
    }

    void readme_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("text");
        // The text is 12 bytes in UTF-8, as ñ takes two, and so 16 Base64 characters without
        // padding. The rows below break it after the first 4.
        const QString hola = QString::fromLatin1(u"Hola, señor"_s.toUtf8().toBase64());
        QTest::newRow("lines of base64") << hola.left(4) + u"\n"_s + hola.mid(4) + u"\n"_s << u"base64"_s
                                         << u"Hola, señor"_s;
        // Only the line feed is tolerated within the Base64. A carriage return makes the whole
        // text unreadable instead of being skipped.
        QTest::newRow("carriage return") << hola.left(4) + u"\r\n"_s + hola.mid(4) << u"base64"_s << u"-"_s;
        // The encoding name is compared with case: "Base64" is not "base64", though the content
        // itself is good.
        QTest::newRow("other encoding") << hola << u"Base64"_s << u"-"_s;
        // Valid Base64, but the bytes FF FE cannot occur in UTF-8. The result is no text, rather
        // than one with replacement characters.
        QTest::newRow("not UTF-8") << QString::fromLatin1(QByteArray("\xff\xfe").toBase64()) << u"base64"_s << u"-"_s;
    }
    void readme()
    {
        QFETCH(QString, content);
        QFETCH(QString, encoding);
        QFETCH(QString, text);
        // readmeText needs no client and no request. "-" stands for an empty optional, which works
        // because no row expects "-" as real text.
        QCOMPARE(GitHubClient::readmeText({content, encoding}).value_or(u"-"_s), text);
    }

    void readmeOfTheStandInAndAMissingOne()
    {
        m_services.load(QJsonObject{{u"repos"_s,
                                     QJsonArray{QJsonObject{{u"id"_s, 1},
                                                            {u"full_name"_s, u"octo/app"_s},
                                                            {u"readme"_s, u"# App\n\nÁrbol de cosas. "_s.repeated(9)}},
                                                QJsonObject{{u"id"_s, 2}, {u"full_name"_s, u"octo/bare"_s}}}}});
        // The comparison is exact, so the accented letter, the blank lines and the space at the
        // very end must all survive.
        QCOMPARE(blockingWait(client().readme(u"octo/app"_s)), u"# App\n\nÁrbol de cosas. "_s.repeated(9));
        try {
            // A missing README is told by the 404 text of the table above, here in its form
            // without a token, though the repository itself exists.
            blockingWait(client(std::nullopt).readme(u"octo/bare"_s));
            QFAIL("a missing README throws");
        } catch (const GitHubError &error) {
            QCOMPARE(error.message(), u"No encuentro ese repositorio. Si es privado, conecta tu cuenta de GitHub."_s);
        }
    }

    void downloadReplacesTheFolderWithTheRepository()
    {
        QTemporaryDir work;
        const QString archive
            = makeArchive(work, {{u"README.md"_s, "# App\n"}, {u"src/main.c"_s, "int main(void) { return 0; }\n"}});
        m_services.load(QJsonObject{
            {u"token"_s, u"gho_test"_s},
            {u"repos"_s,
             QJsonArray{QJsonObject{
                 {u"id"_s, 1}, {u"full_name"_s, u"octo/app"_s}, {u"private"_s, true}, {u"tarball"_s, archive}}}}});
        // The target already holds a folder and a file that are not in the archive, so that
        // replacing can be told from merging.
        const QString into = work.filePath(u"copy"_s);
        QDir().mkpath(into + u"/old"_s);
        QFile(into + u"/stale.txt"_s).open(QIODevice::WriteOnly);

        QCOMPARE(blockingWait(client().download(u"octo/app"_s, into)), into);
        QDir copy(into);
        // The exact list shows two things: old and stale.txt are gone, and the files lie directly
        // in the target without the octo-app-1a2b3c folder around them.
        QCOMPARE(copy.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{u"README.md"_s, u"src"_s}));
        QFile main(copy.filePath(u"src/main.c"_s));
        QVERIFY(main.open(QIODevice::ReadOnly));
        QCOMPARE(main.readAll(), "int main(void) { return 0; }\n");

        // The token goes to the API only, not to the download host.
        const auto api = m_services.requests(u"GET"_s, u"/repos/octo/app/tarball"_s);
        QCOMPARE(api.size(), 1);
        QCOMPARE(api.first().header("authorization"), "Bearer ***");
        QCOMPARE(api.first().header("user-agent"), "Tavorn");
        const auto codeload = m_services.requests(u"GET"_s, u"/_codeload/octo/app"_s);
        QCOMPARE(codeload.size(), 1);
        QVERIFY(codeload.first().header("authorization").isNull());
    }

    void downloadFailures()
    {
        QTemporaryDir work;
        // The archive's temporary file goes to a folder of this test's own, so
        // a download of another process under way there is not counted.
        const QString temp = work.filePath(u"tmp"_s);
        QVERIFY(QDir().mkpath(temp));
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing. The guard needs that difference to put back the exact state.
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
        // A failed QCOMPARE or QVERIFY returns early, so the variable is restored by a guard.
        // Otherwise later tests would be pointed at a folder that is deleted with work. Being
        // declared after work, the guard runs before that deletion.
        const auto restore = qScopeGuard([&tmpdir] {
            if (tmpdir.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmpdir);
        });
        // Makes sure that Qt follows the variable. If it did not, the check for leftovers at the
        // end would look at an unused folder and pass for nothing.
        QCOMPARE(QDir::tempPath(), temp);
        QFile broken(work.filePath(u"broken.tar.gz"_s));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not an archive");
        broken.close();
        // The two repositories fail at different stages: octo/app has no archive to fetch, while
        // octo/broken delivers one that cannot be unpacked. Each stage has its own message.
        m_services.load(QJsonObject{
            {u"repos"_s,
             QJsonArray{
                 QJsonObject{{u"id"_s, 1}, {u"full_name"_s, u"octo/app"_s}},
                 QJsonObject{{u"id"_s, 2}, {u"full_name"_s, u"octo/broken"_s}, {u"tarball"_s, broken.fileName()}}}}});
        const QString into = work.filePath(u"copy"_s);
        QCOMPARE(failureText<GitHubError>(client().download(u"octo/app"_s, into)),
                 u"No he podido bajar el código de octo/app de GitHub."_s);
        QCOMPARE(failureText<GitHubError>(client().download(u"octo/broken"_s, into)),
                 u"No he podido abrir el código de octo/broken."_s);
        // Checked after both failures, so neither may leave its temporary file behind. The target
        // folder lies outside temp and does not count.
        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void refusedRepositoryNamesAreNeverRequested()
    {
        m_services.load(QJsonObject());
        // Three shapes of bad name: a ".." part, extra parts that would climb to another API path,
        // and an owner starting with a hyphen. Each goes through a different method, so the check
        // is not tied to one of them.
        QVERIFY_THROWS_EXCEPTION(RepoNameError, blockingWait(client().releases(u"octo/.."_s)));
        QVERIFY_THROWS_EXCEPTION(RepoNameError, blockingWait(client().repo(u"octo/app/../../user"_s)));
        QVERIFY_THROWS_EXCEPTION(RepoNameError, blockingWait(client().download(u"-x/app"_s, QDir::tempPath())));
        // The error alone would not show when the name was refused. The empty log shows that it
        // happened before anything was sent.
        QVERIFY(m_services.stubs.requestLog().entries().isEmpty());
    }

    void commitAndCheckReadings()
    {
        // Takes the two authors apart: inner holds the one written in the commit, author is the
        // GitHub account, which is Null when there is none.
        const auto commit = [](const QJsonObject &inner, const QJsonValue &author) {
            return GitHubCommit::fromJson(
                {{u"sha"_s, u"abc"_s}, {u"html_url"_s, u"u"_s}, {u"commit"_s, inner}, {u"author"_s, author}});
        };
        // The title is the first line with text, so the leading blank lines are skipped and "more"
        // is left out. Without an account the name in the commit is used, and a missing date is
        // allowed.
        const GitHubCommit ana
            = commit({{u"message"_s, u"\n\nFix login\nmore"_s}, {u"author"_s, QJsonObject{{u"name"_s, u"Ana"_s}}}},
                     QJsonValue::Null);
        QCOMPARE(ana.title(), u"Fix login"_s);
        QCOMPARE(ana.who(), u"Ana"_s);
        QVERIFY(!ana.date());
        // A message of line feeds alone gives an empty title, not an error. With both authors
        // present, the account's login wins over the name.
        const GitHubCommit matched
            = commit({{u"message"_s, u"\n\n"_s},
                      {u"author"_s, QJsonObject{{u"name"_s, u"Ana"_s}, {u"date"_s, u"2024-05-01T12:34:56Z"_s}}}},
                     QJsonObject{{u"login"_s, u"octo"_s}});
        QCOMPARE(matched.title(), QString());
        QCOMPARE(matched.who(), u"octo"_s);
        QVERIFY(matched.date());
        // The lambda only calls fromJson, so the error has to come while decoding and not later,
        // when date() is read.
        QVERIFY_THROWS_EXCEPTION(
            Json::DecodeError,
            commit({{u"message"_s, u"m"_s}, {u"author"_s, QJsonObject{{u"date"_s, u"2024-05-01"_s}}}},
                   QJsonValue::Null));

        const auto run = [](const QString &status, const QJsonValue &conclusion) {
            return GitHubCheckRun::fromJson(
                {{u"name"_s, u"ci"_s}, {u"status"_s, status}, {u"conclusion"_s, conclusion}});
        };
        // A completed run without a conclusion is neither failed nor running, so the two are not
        // opposites. A cancelled run is not a failure, but startup_failure is.
        QVERIFY(!run(u"completed"_s, QJsonValue::Null).failed() && !run(u"completed"_s, QJsonValue::Null).running());
        QVERIFY(!run(u"completed"_s, u"cancelled"_s).failed());
        QVERIFY(run(u"completed"_s, u"startup_failure"_s).failed());
        // The status alone makes a run count as running here, even with a conclusion of "success"
        // beside it.
        QVERIFY(run(u"waiting"_s, u"success"_s).running());
    }
};

TAVORN_TEST_MAIN(GitHubClientTest)
#include "tst_githubclient.moc"
