#include "TavornTest.h"

#include "StateFixture.h"
#include "app/BacklinkIndex.h"
#include "home/OpenQuestion.h"
#include "model/PageLink.h"
#include "platform/Uuid.h"

#include <QFile>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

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
        const LocalPage root = f.addPage(p.id, PageKind::spec, u"Raíz"_s);
        const LocalPage child = f.addPage(p.id, PageKind::doc, u"Hija"_s, root.id);
        LocalPage localChild = f.addPage(p.id, PageKind::doc, u"Hija local"_s, root.id);
        localChild.serverEditedAt.reset(); // never reached the backend
        f.state.store()->put(localChild);
        const LocalPage grandchild = f.addPage(p.id, PageKind::doc, u"Nieta"_s, child.id);
        LocalPage localGreat = f.addPage(p.id, PageKind::doc, u"Bisnieta local"_s, grandchild.id);
        localGreat.serverEditedAt.reset();
        f.state.store()->put(localGreat);
        const LocalPage sibling = f.addPage(p.id, PageKind::doc, u"Aparte"_s);

        f.state.registerFlusher(grandchild.id, []() -> QCoro::Task<void> { co_return; });
        f.state.setSelectedPageID(grandchild.id);
        QSignalSpy scheduled(&f.state, &AppState::syncScheduled);
        f.state.deletePage(root.id);

        QCOMPARE(f.state.store()->pages().keys(), QList<QUuid>{sibling.id});
        QCOMPARE(f.state.store()->pendingDeletes(), (QSet<QUuid>{root.id, child.id, grandchild.id}));
        QVERIFY(!f.state.selectedPageID());
        QVERIFY(!f.state.hasFlusher(grandchild.id));
        QCOMPARE(scheduled.count(), 1);
        f.state.store()->finishWrites();
        const QStringList files = QDir(f.state.store()->folder() + u"pages"_s).entryList(QDir::Files);
        QCOMPARE(files, QStringList{Uuid::lower(sibling.id) + u".json"_s});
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
        const Product other = StateFixture::makeProduct(u"Beta"_s);
        QList<QUuid> web;
        for (const QUuid &product : {p.id, p.id, other.id}) {
            LocalPage page = f.addPage(product, PageKind::doc, u"Página"_s);
            page.area = u"Web"_s;
            f.state.store()->put(page);
            web.append(page.id);
        }
        f.state.setScreen(AppState::Screen::area(u"Web"_s));
        f.state.renameArea(u"Web"_s, u"  "_s);
        f.state.renameArea(u"Web"_s, u"Web"_s);
        QCOMPARE(f.page(web[0]).revision, 0);

        f.state.renameArea(u"Web"_s, u" App\t"_s);
        QCOMPARE(f.page(web[0]).area, u"App"_s);
        QCOMPARE(f.page(web[1]).area, u"App"_s);
        QCOMPARE(f.page(web[1]).revision, 1);
        QCOMPARE(f.page(web[2]).area, u"Web"_s); // another product
        QCOMPARE(f.state.screen(), AppState::Screen::area(u"App"_s));

        f.state.renameArea(u"App"_s, QString(70, u'n'));
        QCOMPARE(f.state.screen(), AppState::Screen::area(QString(60, u'n')));
        QCOMPARE(f.state.areaPages(QString(60, u'n')).size(), 2);
    }

    void relationsReadBothWays()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage a = f.addPage(p.id, PageKind::spec, u"A"_s);
        LocalPage b = f.addPage(p.id, PageKind::decision, u"B"_s);
        b.related = {a.id};
        f.state.store()->put(b);

        QCOMPARE(titles(f.state.relatedPages(a.id)), QStringList{u"B"_s});
        QCOMPARE(titles(f.state.relatedPages(b.id)), QStringList{u"A"_s});
        f.state.relate(a.id, b.id); // already related through B
        f.state.relate(a.id, a.id);
        QCOMPARE(f.page(a.id).revision, 0);

        const LocalPage c = f.addPage(p.id, PageKind::doc, u"C"_s);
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
        LocalPage page = f.addPage(p.id, PageKind::doc, u"Centro"_s);
        const auto relatedPage = [&](PageKind kind, const QString &title, std::optional<int> number,
                                     std::optional<QString> area = std::nullopt) {
            LocalPage r = f.addPage(p.id, kind, title);
            r.number = number;
            r.area = area;
            f.state.store()->put(r);
            page.related.append(r.id);
        };
        relatedPage(PageKind::decision, u"D-1"_s, 1);
        relatedPage(PageKind::spec, u"sin número"_s, std::nullopt);
        relatedPage(PageKind::spec, u"S-3"_s, 3);
        relatedPage(PageKind::spec, u"boceto"_s, 1, AppState::sketchArea);
        page.related.append(QUuid::createUuid()); // not in the store
        f.state.store()->put(page);
        QCOMPARE(titles(f.state.relatedPages(page.id)), (QStringList{u"S-3"_s, u"sin número"_s, u"D-1"_s}));
    }

    void backlinks()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage target = f.addPage(p.id, PageKind::spec, u"Objetivo"_s);
        target.content = PageLink::url(target.id); // links to itself
        f.state.store()->put(target);
        const auto linking = [&](const QString &title, const QString &content) {
            LocalPage page = f.addPage(QUuid::createUuid(), PageKind::doc, title);
            page.content = content;
            f.state.store()->put(page);
        };
        linking(u"zeta"_s, u"Ver [esto]("_s + PageLink::url(target.id) + u')');
        linking(u"Beta"_s, u"suelto "_s + PageLink::url(target.id));
        linking(u"Mayúsculas"_s, u"tavorn://page/"_s + Uuid::upper(target.id));
        QCOMPARE(titles(f.state.backlinks(target.id)), (QStringList{u"Beta"_s, u"zeta"_s}));
    }

    // An index kept across changes gives what a fresh look gives after every
    // change of any page: a link written, rewritten to another page, taken
    // out; a page linking added, renamed or deleted.
    void backlinksFollowEachChange()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage target = f.addPage(p.id, PageKind::spec, u"Objetivo"_s);
        const LocalPage other = f.addPage(p.id, PageKind::spec, u"Otra"_s);
        LocalPage guide = f.addPage(p.id, PageKind::doc, u"Guía"_s);
        BacklinkIndex index;
        const auto kept = [&](const LocalPage &page) {
            const QList<PageSummary> found = index.backlinks(*f.state.store(), page.id);
            if (titles(found) != titles(f.state.backlinks(page.id)))
                return QStringList{u"(distinto de una búsqueda nueva)"_s};
            return titles(found);
        };
        QCOMPARE(kept(target), QStringList());
        const auto write = [&](LocalPage &page, const QString &content) {
            page.content = content;
            f.state.store()->put(page);
        };

        write(guide, u"Ver "_s + PageLink::url(target.id) + u" y "_s + PageLink::url(other.id));
        QCOMPARE(kept(target), QStringList{u"Guía"_s});
        QCOMPARE(kept(other), QStringList{u"Guía"_s});
        write(guide, u"Solo "_s + PageLink::url(other.id));
        QCOMPARE(kept(target), QStringList());
        QCOMPARE(kept(other), QStringList{u"Guía"_s});
        // Glued to other text the link still counts; cut short it does not.
        write(guide, u"x"_s + PageLink::url(target.id) + u"y"_s + PageLink::url(other.id).chopped(1));
        QCOMPARE(kept(target), QStringList{u"Guía"_s});
        QCOMPARE(kept(other), QStringList());

        guide.title = u"Guía renombrada"_s;
        f.state.store()->put(guide);
        QCOMPARE(kept(target), QStringList{u"Guía renombrada"_s});

        LocalPage late = f.addPage(p.id, PageKind::decision, u"Decisión"_s);
        write(late, PageLink::url(target.id));
        QCOMPARE(kept(target), (QStringList{u"Decisión"_s, u"Guía renombrada"_s}));
        f.state.deletePage(guide.id);
        QCOMPARE(kept(target), QStringList{u"Decisión"_s});
        write(late, u"sin enlaces"_s);
        QCOMPARE(kept(target), QStringList());

        // More changes between two looks than the store tells apart: the
        // link written first among them still counts.
        write(late, PageLink::url(target.id));
        LocalPage busy = f.addPage(p.id, PageKind::doc, u"Ajetreada"_s);
        for (int n = 0; n < 100; ++n)
            write(busy, u"Versión %1"_s.arg(n));
        QCOMPARE(kept(target), QStringList{u"Decisión"_s});
        write(late, u"otra vez sin enlaces"_s);
        QCOMPARE(kept(target), QStringList());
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
        spec(u"Vieja"_s, PageStatus::build, u"## Preguntas abiertas\n- [ ] ¿Precio?"_s, 30);
        spec(u"Nueva"_s, PageStatus::design,
             u"# Spec\n  ## PREGUNTAS ABIERTAS  \n- [ ] ¿Quién paga?\n- [x] Cerrada\n- [ ]   \n\n"
             "\t- [ ] ¿Cuándo?\n## Diseño\n- [ ] no es pregunta"_s,
             5);
        spec(u"Idea"_s, PageStatus::research, u"## Preguntas abiertas\n- [ ] x"_s, 1);
        spec(u"Lanzada"_s, PageStatus::launched, u"## Preguntas abiertas\n- [ ] x"_s, 1);
        spec(u"Guía"_s, PageStatus::draft, u"## Preguntas abiertas\n- [ ] x"_s, 1, PageKind::doc);
        QStringList found;
        for (const OpenQuestion &question : tavorn::openQuestions(f.state))
            found.append(question.page.title + u": "_s + question.text);
        QCOMPARE(found, (QStringList{u"Nueva: ¿Quién paga?"_s, u"Nueva: ¿Cuándo?"_s, u"Vieja: ¿Precio?"_s}));
    }
};

TAVORN_TEST_MAIN(RelationsTest)
#include "tst_relations.moc"
