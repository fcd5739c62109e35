#include "BlockingWait.h"
#include "GitRepositories.h"
#include "TavornTest.h"
#include "app/AppState.h"
#include "workshop/BuildBrief.h"
#include "workshop/BuildError.h"

using namespace Qt::StringLiterals;

namespace tavorn {

class GitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slugify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        QTest::newRow("six words") << u"¿Qué pasa con el menú de ajustes del perfil?"_s << u"que-pasa-con-el-menu-de"_s;
        QTest::newRow("accents and digits") << u"Árbol de decisión: versión 2"_s << u"arbol-de-decision-version-2"_s;
        QTest::newRow("a page code") << u"S-12 Pagos con Stripe"_s << u"s-12-pagos-con-stripe"_s;
        QTest::newRow("ñ") << u"Ñandú  Año"_s << u"nandu-ano"_s;
        QTest::newRow("other scripts") << u"Café ☕ 東京"_s << u"cafe-東京"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("punctuation") << u"¡¿?!"_s << QString();
        QTest::newRow("dashes") << u"— · —"_s << QString();
    }

    void slugify()
    {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(BuildBrief::slugify(text), slug);
    }

    void gitGivesTrimmedOutputOrItsError()
    {
        test::GitRepositories repos;
        const QString folder = QDir::homePath() + u"/repo"_s;
        QDir().mkpath(folder);
        test::GitRepositories::git(folder, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        test::GitRepositories::commit(folder, u"a.txt"_s, u"uno"_s);
        const QStringList branch{u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s};
        QCOMPARE(test::blockingWait(AppState::git(folder, branch)), u"main"_s);

        const QStringList unknown{u"rev-parse"_s, u"--verify"_s, u"refs/heads/nada"_s};
        try {
            test::blockingWait(AppState::git(folder, unknown));
            QFAIL("an unknown branch should fail");
        } catch (const BuildError &error) {
            QCOMPARE(error.message(), u"fatal: Needed a single revision"_s);
        }
        // A failure with nothing on standard error.
        const QStringList quiet{u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/nada"_s};
        try {
            test::blockingWait(AppState::git(folder, quiet));
            QFAIL("an unknown branch should fail");
        } catch (const BuildError &error) {
            QCOMPARE(error.message(), QString());
        }
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::GitTest)
#include "tst_git.moc"
