// The repository reader's tools on a generated code folder: what each answers,
// its caps, the secret-file rule and that nothing leads out of the root.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "GitRepositories.h"
#include "ai/RepoReader.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

void link(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    if (!QFile::link(target, path))
        qFatal("cannot link %s", qPrintable(path));
}

QJsonObject input(const QString &path)
{
    return {{u"path"_s, path}};
}

QJsonObject searching(const QString &text, const QString &path = {})
{
    QJsonObject object{{u"text"_s, text}};
    if (!path.isNull())
        object.insert(u"path"_s, path);
    return object;
}

QString numbered(const QString &file, int from, int to, const QString &line)
{
    QStringList lines;
    for (int n = from; n <= to; ++n)
        lines.append(u"%1:%2: %3"_s.arg(file).arg(n).arg(line.arg(n)));
    return lines.join(u'\n');
}

} // namespace

class RepoReaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;
    QString m_repo; // a git repository holding secrets of every kind
    std::optional<test::GitRepositories> m_git;

    // Each file holds the word "marca", so a search shows what it may read.
    void makeRepositoryWithSecrets()
    {
        m_git.emplace();
        m_repo = m_dir.filePath(u"secrets"_s);
        QDir().mkpath(m_repo);
        const auto git = [this](const QStringList &arguments) { test::GitRepositories::git(m_repo, arguments); };
        git({u"init"_s, u"-q"_s});
        git({u"remote"_s, u"add"_s, u"origin"_s, u"https://x-access-token:ghp_marca123@github.com/ana/tienda.git"_s});
        write(m_repo + u"/.gitignore"_s, ".dev.vars\nandroid/key.properties\n.aws/\nlocal.txt\n");
        write(m_repo + u"/src/app.ts"_s, "const marca = 1;\n");
        write(m_repo + u"/firebase-adminsdk.json"_s,
              "{\n  \"type\" :\"service_account\",\n  \"project_id\": \"marca\"\n}\n");
        write(m_repo + u"/android/key.properties"_s, "storePassword=marca\nkeyPassword=marca\n");
        write(m_repo + u"/.dev.vars"_s, "STRIPE_KEY=sk_live_marca\n");
        write(m_repo + u"/.aws/config"_s, "[default]\naws_secret_access_key = marca\n");
        write(m_repo + u"/.yarnrc.yml"_s, "npmRegistries:\n  //registry.npmjs.org:\n    npmAuthToken: npm_marca\n");
        write(m_repo + u"/config/registry.txt"_s, "//registry.npmjs.org/:_authToken=npm_marca\n");
        write(m_repo + u"/docs/deploy.md"_s,
              "marca\n-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn\n-----END OPENSSH PRIVATE KEY-----\n");
        write(m_repo + u"/keys/id_ecdsa"_s, "marca\n");
        write(m_repo + u"/keys/id_ecdsa.pub"_s, "ecdsa-sha2-nistp256 AAAA marca\n");
        write(m_repo + u"/remote.txt"_s, "git clone https://x-access-token:ghp_marca@github.com/ana/tienda\n");
        git({u"add"_s, u"-A"_s});
        git({u"commit"_s, u"-q"_s, u"-m"_s, u"primero"_s});
        // Tracked before it was ignored; and new, not yet added.
        write(m_repo + u"/local.txt"_s, "marca local\n");
        git({u"add"_s, u"-f"_s, u"local.txt"_s});
        write(m_repo + u"/notes.md"_s, "marca nueva\n");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath(u"repo"_s);
        const QString outside = m_dir.filePath(u"outside"_s);
        write(outside + u"/o.txt"_s, "clave de fuera\n");

        // The listing: generated folders and .DS_Store left out, names in
        // code-point order after composition.
        write(m_root + u"/listing/README.md"_s, "# Hola\n");
        write(m_root + u"/listing/.DS_Store"_s, "x");
        write(m_root + u"/listing/.env"_s, "A=1\n");
        QDir().mkpath(m_root + u"/listing/app"_s);
        write(m_root + u"/listing/node_modules/pkg.js"_s, "x\n");
        for (const QString &name : {u"Zeta.txt"_s, u"f.txt"_s, u"e\u0301.txt"_s, u"\uFF5E.txt"_s, u"😀.txt"_s})
            write(m_root + u"/listing/"_s + name, {});

        write(m_root + u"/src/a.ts"_s, "uno\ndos\nconst LOGIN = 1;\n");
        write(m_root + u"/src/b/c.ts"_s, "nada\n");
        QByteArray many;
        for (int n = 1; n <= 100; ++n)
            many += "login " + QByteArray::number(n) + "\n";
        write(m_root + u"/many/m.txt"_s, many);

        // Everything a search must pass over.
        write(m_root + u"/hidden/node_modules/x.js"_s, "clave\n");
        write(m_root + u"/hidden/.git/config"_s, "clave\n");
        write(m_root + u"/hidden/sub/build/y.js"_s, "clave\n");
        write(m_root + u"/hidden/.env"_s, "clave\n");
        write(m_root + u"/hidden/big.txt"_s, QByteArray(150'001 - 6, 'a') + "clave\n");
        write(m_root + u"/hidden/bin.dat"_s, "clave \xff\xfe\n");
        link(outside + u"/o.txt"_s, m_root + u"/hidden/out.txt"_s);
        link(outside, m_root + u"/hidden/outdir"_s);
        link(m_root + u"/hidden/.env"_s, m_root + u"/hidden/notes.txt"_s);
        link(m_root + u"/hidden"_s, m_root + u"/hidden/loop"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(m_root + u"/hidden/pipe.txt"_s).constData(), 0600), 0);
        // A link inside the root to a file inside it is searched.
        write(m_root + u"/linked/real/doc.txt"_s, "nota\n");
        link(m_root + u"/linked/real/doc.txt"_s, m_root + u"/linked/alias.txt"_s);

        write(m_root + u"/files/exact.txt"_s, QByteArray(150'000, 'a'));
        write(m_root + u"/files/over.txt"_s, QByteArray(150'001, 'a'));
        write(m_root + u"/files/accent.txt"_s, QByteArray(149'999, 'a') + "\xc3\xa9" + QByteArray(10, 'b'));
        write(m_root + u"/files/environment.ts"_s, "export const api = 1;\n");
        write(m_root + u"/files/binary.dat"_s, "\xff\xfe\x00");
        link(m_root + u"/files/environment.ts"_s, m_root + u"/files/id_ed25519"_s);

        write(m_root + u"/text/crlf.txt"_s, "uno\r\nbusca esto\r\n");
        write(m_root + u"/text/long.txt"_s, "aguja " + QString(u"e\u0301"_s).repeated(300).toUtf8() + "\n");
        write(m_root + u"/text/n.txt"_s, "el ñandú corre\n");
        write(m_root + u"/text/k.txt"_s,
              "\xe2\x84\xaa"
              "ey\n");
    }

    void tools_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("answer");

        const QString listing = u".env (4 B)\nREADME.md (7 B)\nZeta.txt (0 B)\napp/\nf.txt (0 B)\ne\u0301.txt (0 B)\n"
                                "\uFF5E.txt (0 B)\n😀.txt (0 B)"_s;
        const QString outside = u"Esa ruta está fuera del repositorio."_s;
        const QString secret = u"Archivo omitido: puede contener secretos."_s;
        const QString noFile = u"No existe ese archivo."_s;

        QTest::newRow("list") << u"list_dir"_s << input(u"listing"_s) << listing;
        QTest::newRow("list, slashes and spaces around") << u"list_dir"_s << input(u" /listing/ "_s) << listing;
        QTest::newRow("list, backslashes") << u"list_dir"_s << input(u"listing\\app"_s) << u"(vacía)"_s;
        QTest::newRow("list a skipped folder by name")
            << u"list_dir"_s << input(u"listing/node_modules"_s) << u"pkg.js (2 B)"_s;
        QTest::newRow("list above the root") << u"list_dir"_s << input(u"listing/../.."_s) << outside;
        QTest::newRow("list a linked folder outside") << u"list_dir"_s << input(u"hidden/outdir"_s) << outside;
        QTest::newRow("list a file") << u"list_dir"_s << input(u"src/a.ts"_s) << u"No existe esa carpeta."_s;
        QTest::newRow("list a missing folder") << u"list_dir"_s << input(u"nope"_s) << u"No existe esa carpeta."_s;

        QTest::newRow("read") << u"read_file"_s << input(u"files/environment.ts"_s) << u"export const api = 1;\n"_s;
        QTest::newRow("read exactly the cap")
            << u"read_file"_s << input(u"files/exact.txt"_s) << QString(150'000, u'a');
        QTest::newRow("read one byte over") << u"read_file"_s << input(u"files/over.txt"_s)
                                            << QString(150'000, u'a') + u"\n…(cortado: 150001 bytes en total)"_s;
        QTest::newRow("read cut before a split character")
            << u"read_file"_s << input(u"files/accent.txt"_s)
            << QString(149'999, u'a') + u"\n…(cortado: 150011 bytes en total)"_s;
        QTest::newRow("read binary") << u"read_file"_s << input(u"files/binary.dat"_s)
                                     << u"No es un archivo de texto."_s;
        QTest::newRow("read a folder") << u"read_file"_s << input(u"src"_s) << noFile;
        QTest::newRow("read a missing file") << u"read_file"_s << input(u"src/zz.ts"_s) << noFile;
        QTest::newRow("read a FIFO") << u"read_file"_s << input(u"hidden/pipe.txt"_s) << noFile;
        QTest::newRow("read a link outside") << u"read_file"_s << input(u"hidden/out.txt"_s) << outside;
        QTest::newRow("read through ..") << u"read_file"_s << input(u"../outside/o.txt"_s) << outside;
        QTest::newRow("read an innocent name linked to a secret")
            << u"read_file"_s << input(u"hidden/notes.txt"_s) << secret;
        QTest::newRow("read a secret name linked to a plain file")
            << u"read_file"_s << input(u"files/id_ed25519"_s) << secret;
        for (const QString &name :
             {u".env"_s, u"x/.env.local"_s, u"ID_RSA"_s, u"a/b/credentials.json"_s, u"Secret.txt"_s, u"id_ed25519"_s,
              u".pgpass"_s, u"keys/release.jks"_s, u"cert.PEM"_s, u"AuthKey.p8"_s, u".netrc"_s})
            QTest::addRow("secret %s", qPrintable(name)) << u"read_file"_s << input(name) << secret;

        QTest::newRow("search in a folder, paths from the root")
            << u"search"_s << searching(u"login"_s, u"src"_s) << u"src/a.ts:3: const LOGIN = 1;"_s;
        QTest::newRow("search stops at 80")
            << u"search"_s << searching(u"LOGIN"_s, u"many"_s) << numbered(u"many/m.txt"_s, 1, 80, u"login %1"_s);
        QTest::newRow("search passes over what it must not read")
            << u"search"_s << searching(u"clave"_s, u"hidden"_s) << u"Sin resultados."_s;
        QTest::newRow("search follows a link inside the root")
            << u"search"_s << searching(u"nota"_s, u"linked"_s)
            << u"linked/alias.txt:1: nota\nlinked/real/doc.txt:1: nota"_s;
        QTest::newRow("search, CRLF lines")
            << u"search"_s << searching(u"busca"_s, u"text"_s) << u"text/crlf.txt:2: busca esto"_s;
        QTest::newRow("search, 200 characters of a line")
            << u"search"_s << searching(u"aguja"_s, u"/text"_s)
            << u"text/long.txt:1: aguja "_s + QString(u"e\u0301"_s).repeated(194);
        QTest::newRow("search, letters outside ASCII")
            << u"search"_s << searching(u"ÑANDÚ"_s, u"text"_s) << u"text/n.txt:1: el ñandú corre"_s;
        QTest::newRow("search, Kelvin sign")
            << u"search"_s << searching(u"key"_s, u"text"_s) << u"text/k.txt:1: \u212Aey"_s;
        QTest::newRow("search for nothing") << u"search"_s << searching(u""_s) << u"Falta el texto a buscar."_s;
        QTest::newRow("search outside") << u"search"_s << searching(u"clave"_s, u"../outside"_s) << outside;
        QTest::newRow("search, path not text") << u"search"_s << QJsonObject{{u"text"_s, u"nota"_s}, {u"path"_s, 3}}
                                               << u"linked/alias.txt:1: nota\nlinked/real/doc.txt:1: nota"_s;

        QTest::newRow("another tool") << u"write_file"_s << input(u"src/a.ts"_s) << u"Herramienta desconocida."_s;
    }

    void secretsInARepository_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        const QString contains = u"Archivo omitido: contiene un secreto."_s;
        const QString ignored = u"Archivo omitido: git lo ignora."_s;
        const QString named = u"Archivo omitido: puede contener secretos."_s;
        QTest::newRow("tracked code") << u"src/app.ts"_s << u"const marca = 1;\n"_s;
        QTest::newRow("new, not ignored") << u"notes.md"_s << u"marca nueva\n"_s;
        QTest::newRow("a public key") << u"keys/id_ecdsa.pub"_s << u"ecdsa-sha2-nistp256 AAAA marca\n"_s;
        QTest::newRow("git's own config") << u".git/config"_s << named;
        QTest::newRow("git's own files, by another way") << u"src/../.git/HEAD"_s << named;
        QTest::newRow("a service account") << u"firebase-adminsdk.json"_s << contains;
        QTest::newRow("android signing, ignored") << u"android/key.properties"_s << ignored;
        QTest::newRow("wrangler's variables, ignored") << u".dev.vars"_s << ignored;
        QTest::newRow("aws, ignored") << u".aws/config"_s << ignored;
        QTest::newRow("tracked, then ignored") << u"local.txt"_s << ignored;
        QTest::newRow("yarn's npm token") << u".yarnrc.yml"_s << contains;
        QTest::newRow("npm's token") << u"config/registry.txt"_s << contains;
        QTest::newRow("a private key block") << u"docs/deploy.md"_s << contains;
        QTest::newRow("an ecdsa key") << u"keys/id_ecdsa"_s << named;
        QTest::newRow("a token in an address") << u"remote.txt"_s << contains;
    }
    // The AI reads a repository's code and nothing that holds a secret.
    void secretsInARepository()
    {
        QFETCH(QString, path);
        QFETCH(QString, answer);
        if (!m_git)
            makeRepositoryWithSecrets();
        const RepoReader reader = test::blockingWait(RepoReader::open(m_repo));
        QCOMPARE(reader.run(u"read_file"_s, input(path)), answer);
    }

    // A search finds only what reading would give.
    void searchInARepositoryPassesOverSecrets()
    {
        if (!m_git)
            makeRepositoryWithSecrets();
        const RepoReader reader = test::blockingWait(RepoReader::open(m_repo));
        QStringList found = reader.run(u"search"_s, searching(u"marca"_s)).split(u'\n');
        found.sort();
        QCOMPARE(found,
                 QStringList({u"keys/id_ecdsa.pub:1: ecdsa-sha2-nistp256 AAAA marca"_s, u"notes.md:1: marca nueva"_s,
                              u"src/app.ts:1: const marca = 1;"_s}));
        QCOMPARE(reader.run(u"search"_s, searching(u"marca"_s, u".git"_s)), u"Sin resultados."_s);
    }

    void tools()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        QFETCH(QString, answer);
        QString got = RepoReader(m_root).run(tool, input);
        // The walk's order is the file system's: two files' results are
        // compared sorted.
        if (tool == u"search"_s && answer.count(u'\n') == 1) {
            QStringList lines = got.split(u'\n');
            lines.sort();
            got = lines.join(u'\n');
        }
        QCOMPARE(got, answer);
    }

    void theRootAnyWayItIsNamed()
    {
        const RepoReader reader(m_root + u"/listing"_s);
        const QString listing = reader.run(u"list_dir"_s, input(u""_s));
        QVERIFY(listing.startsWith(u".env (4 B)\n"_s));
        for (const QString &path : {u"."_s, u"/"_s, u"app/.."_s})
            QCOMPARE(reader.run(u"list_dir"_s, input(path)), listing);
        QCOMPARE(reader.run(u"list_dir"_s, QJsonObject()), listing);
        // A root named through a link and "..": results are still below it.
        link(m_root, m_dir.filePath(u"alias"_s));
        const RepoReader linked(m_dir.filePath(u"alias/src/../"_s));
        QCOMPARE(linked.run(u"search"_s, searching(u"login"_s, u"src"_s)), u"src/a.ts:3: const LOGIN = 1;"_s);
        QCOMPARE(linked.run(u"read_file"_s, input(u"src/a.ts"_s)), u"uno\ndos\nconst LOGIN = 1;\n"_s);
    }

    void toolDefinitions()
    {
        const QJsonArray tools = RepoReader::tools();
        QCOMPARE(tools.size(), 3);
        QCOMPARE(tools[0][u"name"_s].toString(), u"list_dir"_s);
        QCOMPARE(
            tools[0][u"description"_s].toString(),
            u"Lista archivos y carpetas de una carpeta del repositorio (ruta relativa a la raíz; \"\" o \".\" es la "
            "raíz). Se omiten carpetas generadas como node_modules o .git."_s);
        QCOMPARE(tools[2][u"input_schema"_s].toObject(),
                 QJsonDocument::fromJson(R"({"type": "object", "required": ["text"], "properties": {
                     "text": {"type": "string"},
                     "path": {"type": "string", "description": "Carpeta donde buscar; vacío = todo"}}})")
                     .object());
        QCOMPARE(tools[1][u"input_schema"_s][u"required"_s].toArray(), QJsonArray{u"path"_s});
    }
};

TAVORN_TEST_MAIN(RepoReaderTest)
#include "tst_reporeader.moc"
