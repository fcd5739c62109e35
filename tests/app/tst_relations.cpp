#include "TavornTest.h"

#include "StateFixture.h"
#include "model/PageLink.h"
#include "platform/Uuid.h"

#include <QFile>
#include <QSignalSpy>

using namespace tavorn;
using namespace tavorn::test;

class RelationsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A tree of three levels, partly on the backend, partly only here.
    void deletingRemovesEveryDescendantAndQueuesOnlyServerPages()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage root = f.addPage(p.id, PageKind::spec, QStringLiteral("Raíz"));
        const LocalPage child = f.addPage(p.id, PageKind::doc, QStringLiteral("Hija"), root.id);
        LocalPage localChild = f.addPage(p.id, PageKind::doc, QStringLiteral("Hija local"), root.id);
        localChild.serverEditedAt.reset(); // never reached the backend
        f.state.store()->put(localChild);
        const LocalPage grandchild = f.addPage(p.id, PageKind::doc, QStringLiteral("Nieta"), child.id);
        LocalPage localGreat = f.addPage(p.id, PageKind::doc, QStringLiteral("Bisnieta local"), grandchild.id);
        localGreat.serverEditedAt.reset();
        f.state.store()->put(localGreat);
        const LocalPage sibling = f.addPage(p.id, PageKind::doc, QStringLiteral("Aparte"));

        f.state.registerFlusher(grandchild.id, []() -> QCoro::Task<void> { co_return; });
        f.state.setSelectedPageID(grandchild.id);
        QSignalSpy scheduled(&f.state, &AppState::syncScheduled);
        f.state.deletePage(root.id);

        QCOMPARE(f.state.store()->pages().keys(), QList<QUuid>{sibling.id});
        QCOMPARE(f.state.store()->pendingDeletes(), (QSet<QUuid>{root.id, child.id, grandchild.id}));
        QVERIFY(!f.state.selectedPageID());
        QVERIFY(!f.state.hasFlusher(grandchild.id));
        QCOMPARE(scheduled.count(), 1);
        const QStringList files = QDir(f.state.store()->folder() + QStringLiteral("pages")).entryList(QDir::Files);
        QCOMPARE(files, QStringList{Uuid::lower(sibling.id) + QStringLiteral(".json")});
        // The queue survives a restart.
        QCOMPARE(LocalStore(f.userID).pendingDeletes().size(), 3);
    }

    void deletingAnUnknownPageStillAsksForASync()
    {
        StateFixture f;
        f.openWithProduct();
        QSignalSpy scheduled(&f.state, &AppState::syncScheduled);
        f.state.deletePage(QUuid::createUuid());
        QVERIFY(f.state.store()->pendingDeletes().isEmpty());
        QCOMPARE(scheduled.count(), 1);
    }

    void renameArea()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const Product other = StateFixture::makeProduct(QStringLiteral("Beta"));
        QList<QUuid> web;
        for (const QUuid &product : {p.id, p.id, other.id}) {
            LocalPage page = f.addPage(product, PageKind::doc, QStringLiteral("Página"));
            page.area = QStringLiteral("Web");
            f.state.store()->put(page);
            web.append(page.id);
        }
        f.state.setScreen(AppState::Screen::area(QStringLiteral("Web")));
        f.state.renameArea(QStringLiteral("Web"), QStringLiteral("  "));
        f.state.renameArea(QStringLiteral("Web"), QStringLiteral("Web"));
        QCOMPARE(f.page(web[0]).revision, 0);

        f.state.renameArea(QStringLiteral("Web"), QStringLiteral(" App\t"));
        QCOMPARE(f.page(web[0]).area, QStringLiteral("App"));
        QCOMPARE(f.page(web[1]).area, QStringLiteral("App"));
        QCOMPARE(f.page(web[1]).revision, 1);
        QCOMPARE(f.page(web[2]).area, QStringLiteral("Web")); // another product
        QCOMPARE(f.state.screen(), AppState::Screen::area(QStringLiteral("App")));

        f.state.renameArea(QStringLiteral("App"), QString(70, u'n'));
        QCOMPARE(f.state.screen(), AppState::Screen::area(QString(60, u'n')));
        QCOMPARE(f.state.areaPages(QString(60, u'n')).size(), 2);
    }

    void relationsReadBothWays()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage a = f.addPage(p.id, PageKind::spec, QStringLiteral("A"));
        LocalPage b = f.addPage(p.id, PageKind::decision, QStringLiteral("B"));
        b.related = {a.id};
        f.state.store()->put(b);

        QCOMPARE(titles(f.state.relatedPages(a.id)), QStringList{QStringLiteral("B")});
        QCOMPARE(titles(f.state.relatedPages(b.id)), QStringList{QStringLiteral("A")});
        f.state.relate(a.id, b.id); // already related through B
        f.state.relate(a.id, a.id);
        QCOMPARE(f.page(a.id).revision, 0);

        const LocalPage c = f.addPage(p.id, PageKind::doc, QStringLiteral("C"));
        f.state.relate(a.id, c.id);
        QCOMPARE(f.page(a.id).related, QList<QUuid>{c.id});
        QCOMPARE(f.page(c.id).revision, 0);

        f.state.unrelate(a.id, b.id); // only B lists A
        QCOMPARE(f.page(a.id).revision, 1);
        QVERIFY(f.page(b.id).related.isEmpty());
        QCOMPARE(f.page(b.id).revision, 1);
    }

    void relatedPagesOrderAndSketches()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage page = f.addPage(p.id, PageKind::doc, QStringLiteral("Centro"));
        const auto relatedPage = [&](PageKind kind, const QString &title, std::optional<int> number,
                                     std::optional<QString> area = std::nullopt) {
            LocalPage r = f.addPage(p.id, kind, title);
            r.number = number;
            r.area = area;
            f.state.store()->put(r);
            page.related.append(r.id);
        };
        relatedPage(PageKind::decision, QStringLiteral("D-1"), 1);
        relatedPage(PageKind::spec, QStringLiteral("sin número"), std::nullopt);
        relatedPage(PageKind::spec, QStringLiteral("S-3"), 3);
        relatedPage(PageKind::spec, QStringLiteral("boceto"), 1, AppState::sketchArea);
        page.related.append(QUuid::createUuid()); // not in the store
        f.state.store()->put(page);
        QCOMPARE(titles(f.state.relatedPages(page.id)),
                 (QStringList{QStringLiteral("S-3"), QStringLiteral("sin número"), QStringLiteral("D-1")}));
    }

    void backlinks()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage target = f.addPage(p.id, PageKind::spec, QStringLiteral("Objetivo"));
        target.content = PageLink::url(target.id); // links to itself
        f.state.store()->put(target);
        const auto linking = [&](const QString &title, const QString &content) {
            LocalPage page = f.addPage(QUuid::createUuid(), PageKind::doc, title);
            page.content = content;
            f.state.store()->put(page);
        };
        linking(QStringLiteral("zeta"), QStringLiteral("Ver [esto](") + PageLink::url(target.id) + u')');
        linking(QStringLiteral("Beta"), QStringLiteral("suelto ") + PageLink::url(target.id));
        linking(QStringLiteral("Mayúsculas"), QStringLiteral("tavorn://page/") + Uuid::upper(target.id));
        QCOMPARE(titles(f.state.backlinks(target.id)), (QStringList{QStringLiteral("Beta"), QStringLiteral("zeta")}));
    }

    void openQuestions()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const auto spec = [&](const QString &title, PageStatus status, const QString &content, int minutesAgo,
                              PageKind kind = PageKind::spec) {
            LocalPage page = f.addPage(p.id, kind, title);
            page.status = status;
            page.content = content;
            page.editedAt = f.clock.now().addSecs(-60 * minutesAgo);
            f.state.store()->put(page);
        };
        spec(QStringLiteral("Vieja"), PageStatus::build, QStringLiteral("## Preguntas abiertas\n- [ ] ¿Precio?"), 30);
        spec(QStringLiteral("Nueva"), PageStatus::design,
             QStringLiteral("# Spec\n  ## PREGUNTAS ABIERTAS  \n- [ ] ¿Quién paga?\n- [x] Cerrada\n- [ ]   \n\n"
                            "\t- [ ] ¿Cuándo?\n## Diseño\n- [ ] no es pregunta"),
             5);
        spec(QStringLiteral("Idea"), PageStatus::research, QStringLiteral("## Preguntas abiertas\n- [ ] x"), 1);
        spec(QStringLiteral("Lanzada"), PageStatus::launched, QStringLiteral("## Preguntas abiertas\n- [ ] x"), 1);
        spec(QStringLiteral("Guía"), PageStatus::draft, QStringLiteral("## Preguntas abiertas\n- [ ] x"), 1,
             PageKind::doc);
        QStringList found;
        for (const AppState::OpenQuestion &question : f.state.openQuestions())
            found.append(question.page.title + QStringLiteral(": ") + question.text);
        QCOMPARE(found, (QStringList{QStringLiteral("Nueva: ¿Quién paga?"), QStringLiteral("Nueva: ¿Cuándo?"),
                                     QStringLiteral("Vieja: ¿Precio?")}));
    }
};

TAVORN_TEST_MAIN(RelationsTest)
#include "tst_relations.moc"
