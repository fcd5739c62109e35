/*
 * Checks the menus, forms and buttons through which pages are created, changed, deleted and
 * synced. Where a widget is drawn from a plain model or function, that is compared first as data,
 * and the widget is then driven with clicks, keys or triggered actions. The outcome is read back
 * from the application state: the selected page, its stored fields, the last kind used or the sync
 * requests. Each test sets up its own StateFixture, so nothing carries over between them. The
 * helpers find entries and buttons by the Spanish text a person sees, so a change of wording has
 * to be made here too.
 */
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "pages/KindChooser.h"
#include "pages/PageContextMenu.h"
#include "pages/PageTemplates.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/Popover.h"
#include "ui/style/SectionPlusButton.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/window/NewAreaButton.h"
#include "ui/window/NewPageMenu.h"
#include "ui/window/SyncStatusView.h"
#include "ui/window/TemplateRow.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

using Entries = QList<PageMenuEntry>;

// A divider becomes a dash in the list, so one comparison checks the entries, their order and
// where the lines fall.
QStringList titles(const Entries &entries)
{
    QStringList out;
    for (const PageMenuEntry &e : entries)
        out << (e.type == PageMenuEntry::Type::divider ? u"—"_s : e.title);
    return out;
}

// Returns a reference into the given list, which must outlive it. A missing title ends the whole
// test program, so callers ask for an entry only where they expect one.
const PageMenuEntry &entry(const Entries &entries, const QString &title)
{
    for (const PageMenuEntry &e : entries) {
        if (e.title == title)
            return e;
    }
    qFatal("no entry %s", qPrintable(title));
}

// Gathers the titles of all ticked entries instead of stopping at the first, so a menu with two
// ticks fails the comparison as surely as one with none.
QStringList ticked(const Entries &entries)
{
    QStringList out;
    for (const PageMenuEntry &e : entries) {
        if (e.checked)
            out << e.title;
    }
    return out;
}

// Walks down one submenu per element of the path. With {"Tipo", "Decisión"} it finds "Tipo" at the
// top, then looks for {"Decisión"} in its submenu. The path must not be empty. The result is null
// when a name is missing or an entry on the way has no submenu.
QAction *action(QMenu *menu, const QStringList &path)
{
    for (QAction *a : menu->actions()) {
        if (a->text() != path.first())
            continue;
        if (path.size() == 1)
            return a;
        return a->menu() ? action(a->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

PageTemplate makeTemplate(const QString &name, PageKind kind, bool idea, const QString &content = {})
{
    PageTemplate t;
    // Each template gets fresh ids, so two made with the same name still differ when compared.
    t.id = QUuid::createUuid();
    t.workspaceID = QUuid::createUuid();
    t.name = name;
    t.kind = kind;
    t.idea = idea;
    t.content = content;
    return t;
}

// The option rows of an open popover, by their title.
StyledButton *option(NewPageMenu &menu, const QString &title)
{
    for (StyledButton *b : menu.popover()->findChildren<StyledButton *>()) {
        if (b->accessibleName() == title)
            return b;
    }
    return nullptr;
}

QList<TemplateRow *> templateRows(NewPageMenu &menu)
{
    // The tests index this list, counting on the popover's order: a template of the idea comes
    // before one of a kind, as the idea is the first option.
    return menu.popover()->findChildren<TemplateRow *>();
}

} // namespace

class PageMenusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A version has no "Área"; the others have it even without areas, with
    // "Quitar el área" only while the page has one.
    void contextMenuShape_data()
    {
        // The kind travels through the table as a plain int and is turned back into a PageKind
        // when the page is made.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QStringList>("top");
        QTest::addColumn<QStringList>("areaEntries");
        const QStringList withArea{u"Tipo"_s, u"Estado"_s, u"Área"_s, u"—"_s, u"Borrar…"_s};
        QTest::newRow("spec in an area") << int(PageKind::spec) << u"Pagos"_s << withArea
                                         << QStringList{u"Cuenta"_s, u"Pagos"_s, u"—"_s, u"Quitar el área"_s};
        QTest::newRow("decision without area")
            << int(PageKind::decision) << QString() << withArea << QStringList{u"Cuenta"_s, u"Pagos"_s};
        QTest::newRow("guide") << int(PageKind::doc) << QString() << withArea << QStringList{u"Cuenta"_s, u"Pagos"_s};
        QTest::newRow("version") << int(PageKind::changelog) << QString()
                                 << QStringList{u"Tipo"_s, u"Estado"_s, u"—"_s, u"Borrar…"_s} << QStringList{};
    }
    void contextMenuShape()
    {
        QFETCH(int, kind);
        QFETCH(QString, area);
        QFETCH(QStringList, top);
        QFETCH(QStringList, areaEntries);
        StateFixture f;
        const Product p = f.openWithProduct();
        // The areas on offer come from the pages that carry them. They are added with "Pagos"
        // first and expected with "Cuenta" first, so the menu must sort them, and it must leave
        // out the research area.
        for (const QString &name : {u"Pagos"_s, u"Cuenta"_s, AppState::researchArea}) {
            LocalPage other = f.addPage(p.id, PageKind::spec, u"Otra "_s + name);
            other.area = name;
            f.state.store()->put(other);
        }
        LocalPage page = f.addPage(p.id, PageKind::Value(kind), u"Esta"_s);
        // An empty string in the row stands for no area, and the page's field is then left unset,
        // not set to an empty name.
        if (!area.isEmpty())
            page.area = area;
        f.state.store()->put(page);

        const Entries entries = PageContextMenu::entries(f.state, page.summary());
        QCOMPARE(titles(entries), top);
        QCOMPARE(titles(entry(entries, u"Tipo"_s).children),
                 (QStringList{u"Spec"_s, u"Decisión"_s, u"Versión"_s, u"Guía de ayuda"_s}));
        QCOMPARE(ticked(entry(entries, u"Tipo"_s).children), QStringList{page.kind.label()});
        QStringList statuses;
        // The expected statuses are taken from the page's kind, so this row of the menu is checked
        // against whatever list that kind has.
        for (const PageStatus s : page.kind.statuses())
            statuses << s.label();
        QCOMPARE(titles(entry(entries, u"Estado"_s).children), statuses);
        QCOMPARE(ticked(entry(entries, u"Estado"_s).children), QStringList{page.status.label()});
        // The version's menu has no such entry, and asking entry() for it would stop the program.
        if (top.contains(u"Área"_s)) {
            QCOMPARE(titles(entry(entries, u"Área"_s).children), areaEntries);
            QCOMPARE(ticked(entry(entries, u"Área"_s).children), area.isEmpty() ? QStringList{} : QStringList{area});
        }
        QVERIFY(entry(entries, u"Borrar…"_s).destructive);
    }

    void contextMenuActions()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage spec = f.addPage(p.id, PageKind::spec, u"Pagos"_s);
        spec.status = PageStatus::design;
        spec.area = u"Pagos"_s;
        f.state.store()->put(spec);
        // The spy starts after the page is stored, so it counts just the syncs that the menu's
        // actions schedule.
        QSignalSpy scheduled(&f.state, &AppState::syncScheduled);

        QMenu menu;
        PageContextMenu::fill(&menu, f.state, spec.summary());
        // The ticked entries change nothing: no edit, no sync.
        action(&menu, {u"Tipo"_s, u"Spec"_s})->trigger();
        action(&menu, {u"Estado"_s, u"Diseño"_s})->trigger();
        action(&menu, {u"Área"_s, u"Pagos"_s})->trigger();
        // The whole page is compared, so a change to any compared field by a ticked entry would
        // show, even one that writes the same status again with other side effects on the page.
        QCOMPARE(f.page(spec.id), spec);
        QCOMPARE(scheduled.count(), 0);

        action(&menu, {u"Tipo"_s, u"Decisión"_s})->trigger();
        QCOMPARE(f.page(spec.id).kind, PageKind::decision);
        // The status moves along with the kind: the spec was in design, and as a decision it
        // becomes proposed.
        QCOMPARE(f.page(spec.id).status, PageStatus::proposed);
        QCOMPARE(scheduled.count(), 1);

        // The menu has not been filled again since the kind changed, so its older entries must
        // still work on the page as it is now.
        action(&menu, {u"Área"_s, u"Quitar el área"_s})->trigger();
        QCOMPARE(f.page(spec.id).area, std::nullopt);

        action(&menu, {u"Borrar…"_s})->trigger();
        // The entry asks for the deletion by leaving the page with the sheet requests. The page
        // itself stays in the store until someone confirms.
        QCOMPARE(f.state.sheets().pageToDelete(), std::optional(spec.summary()));
        QVERIFY(f.state.store()->pages().contains(spec.id));

        // Built again, the menu follows the page.
        PageContextMenu::fill(&menu, f.state, f.page(spec.id).summary());
        QVERIFY(action(&menu, {u"Tipo"_s, u"Decisión"_s})->isChecked());
        // action() takes the first match, so this also shows that the second fill dropped the
        // earlier entries: a leftover "Área" submenu would still hold this one.
        QVERIFY(!action(&menu, {u"Área"_s, u"Quitar el área"_s}));
    }

    void syncStatusLook_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<int>("pending");
        QTest::addColumn<std::optional<PMJob>>("job");
        QTest::addColumn<QString>("text");
        QTest::addColumn<ColorPair>("dot");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<bool>("enabled");
        const QString now = u"Clic para sincronizar ahora."_s;
        const QString offline = u"Lo que escribas se guarda en este ordenador y se sube al volver la conexión."_s;
        const std::optional<PMJob> none;
        // The last field tells a running job from a finished one, and a finished one must leave
        // the look as if there were no job.
        const std::optional<PMJob> running = PMJob{u"Revisión"_s, u"Leyendo las specs"_s, 0, true};
        const std::optional<PMJob> finished = PMJob{u"Revisión"_s, u"Hecho"_s, 0, false};
        QTest::newRow("idle, none") << SyncStatus::idle() << 0 << none << u"Sincronizado"_s << Theme::green << now
                                    << true;
        // One pending change takes the singular, "1 cambio"; the next row has twelve and takes the
        // plural. Either count turns the dot from green to the accent colour.
        QTest::newRow("idle, one") << SyncStatus::idle() << 1 << none << u"1 cambio por subir"_s << Theme::accent << now
                                   << true;
        QTest::newRow("idle, twelve") << SyncStatus::idle() << 12 << none << u"12 cambios por subir"_s << Theme::accent
                                      << now << true;
        // While syncing, the three pending changes are not mentioned and the button is disabled,
        // so a second sync cannot be asked for by clicking.
        QTest::newRow("syncing") << SyncStatus::syncing() << 3 << none << u"Sincronizando…"_s << Theme::textMuted << now
                                 << false;
        QTest::newRow("offline, none") << SyncStatus::offline() << 0 << none << u"Sin conexión"_s << Theme::textFaint
                                       << offline << true;
        QTest::newRow("offline, four") << SyncStatus::offline() << 4 << none << u"Sin conexión · 4"_s
                                       << Theme::textFaint << offline << true;
        // The text stays general, and the failure's own message goes to the tooltip, on a line
        // above the invitation to retry.
        QTest::newRow("failed") << SyncStatus::failed(u"El servidor no responde."_s) << 2 << none
                                << u"No se pudo sincronizar"_s << Theme::red
                                << u"El servidor no responde.\nClic para reintentar."_s << true;
        // A running job takes over the text and the dot, while the tooltip and the enabled state
        // still come from the sync status. Here the four pending changes give way to the job's
        // step.
        QTest::newRow("job while offline") << SyncStatus::offline() << 4 << running << u"Tavorn: Leyendo las specs"_s
                                           << Theme::accent << offline << true;
        QTest::newRow("job after a failure")
            << SyncStatus::failed(u"M"_s) << 0 << running << u"Tavorn: Leyendo las specs"_s << Theme::accent
            << u"M\nClic para reintentar."_s << true;
        QTest::newRow("finished job is ignored")
            << SyncStatus::idle() << 0 << finished << u"Sincronizado"_s << Theme::green << now << true;
    }
    void syncStatusLook()
    {
        QFETCH(SyncStatus, status);
        QFETCH(int, pending);
        QFETCH(std::optional<PMJob>, job);
        QFETCH(QString, text);
        QFETCH(ColorPair, dot);
        QFETCH(QString, tooltip);
        QFETCH(bool, enabled);
        // The slot has the same name as the function it tests and hides it, so the call needs the
        // namespace in front.
        QCOMPARE(tavorn::syncStatusLook(status, pending, job, false), (SyncStatusLook{text, dot, tooltip, enabled}));
        // The rail's dot says its state in the tooltip.
        QCOMPARE(tavorn::syncStatusLook(status, pending, job, true).tooltip, text + u". "_s + tooltip);
    }

    // Two views of one state, with and without the text, are left alone while the state changes:
    // they have to follow its signals, as nothing here refreshes them.
    void syncIndicatorFollowsTheStateAndSyncs()
    {
        StateFixture f;
        f.openWithProduct();
        SyncStatusView full(f.state, false);
        SyncStatusView rail(f.state, true);
        QCOMPARE(full.findChild<ElidedLabel *>()->fullText(), u"Sincronizado"_s);
        // The narrow form has no label, so what it knows can be read only from its tooltip.
        QVERIFY(!rail.findChild<ElidedLabel *>());
        QVERIFY(rail.button()->minimumWidth() >= 22 && rail.button()->minimumHeight() >= 22);

        // Creating a page leaves one change to upload, which takes the text from "Sincronizado" to
        // the singular form.
        f.state.createPage(PageKind::doc);
        QCOMPARE(full.findChild<ElidedLabel *>()->fullText(), u"1 cambio por subir"_s);
        f.state.ai().setPmJob(PMJob{u"Revisión"_s, u"Pensando"_s, 0, true});
        QCOMPARE(full.findChild<ElidedLabel *>()->fullText(), u"Tavorn: Pensando"_s);
        // The expected text goes through plainToolTip() as well, since the button's tooltip holds
        // the result of that call and not the bare sentence.
        QCOMPARE(rail.button()->toolTip(), plainToolTip(u"Tavorn: Pensando. Clic para sincronizar ahora."_s));

        // The job is still running here, yet the button follows the sync status.
        f.state.setSyncStatus(SyncStatus::syncing());
        QVERIFY(!full.button()->isEnabled());
        f.state.setSyncStatus(SyncStatus::offline());
        QVERIFY(full.button()->isEnabled());
        // The count is compared with its value just before the click, because earlier steps may
        // already have asked for syncs.
        const int before = f.state.syncRequestCount();
        QTest::mouseClick(full.button(), Qt::LeftButton);
        QCOMPARE(f.state.syncRequestCount(), before + 1);
        f.state.setSyncStatus(SyncStatus::syncing());
        // A disabled button ignores the click, so the count stays one above where it started.
        QTest::mouseClick(full.button(), Qt::LeftButton);
        QCOMPARE(f.state.syncRequestCount(), before + 1);
    }

    // Without any template: heading, idea, the four kinds and the hint; any
    // template hides the hint; idea templates sit under the idea only.
    void newPageMenuModel()
    {
        StateFixture f;
        f.openWithProduct();
        NewPageMenuModel model = NewPageMenuModel::of(f.state);
        QStringList options, tooltips;
        for (const NewPageOption &o : model.options) {
            options << o.title;
            tooltips << o.tooltip;
        }
        // This order is what the indexes below rely on: 0 is the idea, 1 the spec, 2 the decision,
        // 3 the version and 4 the guide.
        QCOMPARE(options, (QStringList{u"Idea"_s, u"Spec"_s, u"Decisión"_s, u"Versión"_s, u"Guía de ayuda"_s}));
        QCOMPARE(tooltips,
                 (QStringList{u"Crear una idea"_s, u"Crear una página de tipo Spec"_s,
                              u"Crear una página de tipo Decisión"_s, u"Crear una página de tipo Versión"_s,
                              u"Crear una página de tipo Guía de ayuda"_s}));
        QCOMPARE(model.options[0].detail, u"Apúntala rápido; luego pasa a spec"_s);
        QCOMPARE(model.options[2].detail, PageKind(PageKind::decision).purpose());
        QVERIFY(model.showsHint);

        // The idea template also has the kind spec, so it could fit two options. Its idea flag
        // decides: it is expected under option 0, and the list of option 1 stays empty.
        const PageTemplate idea = makeTemplate(u"Idea rápida"_s, PageKind::spec, true);
        const PageTemplate guide = makeTemplate(u"Guía"_s, PageKind::doc, false);
        f.state.store()->setTemplates({idea, guide});
        // The model is a snapshot, so it has to be made again after the templates change.
        model = NewPageMenuModel::of(f.state);
        QVERIFY(!model.showsHint);
        QCOMPARE(model.options[0].templates, QList<PageTemplate>{idea});
        QCOMPARE(model.options[1].templates, QList<PageTemplate>{});
        QCOMPARE(model.options[4].templates, QList<PageTemplate>{guide});
    }

    void newPageButtonTooltip()
    {
        StateFixture f;
        NewPageMenu menu(f.state, std::nullopt);
        QCOMPARE(menu.button()->toolTip(), u"Nueva página: elige el tipo (Ctrl+N crea una spec)"_s);
        // The same button is read before and after, so its tooltip must follow the last kind
        // without the menu being built again.
        f.state.setLastKind(PageKind::changelog);
        QCOMPARE(menu.button()->toolTip(), u"Nueva página: elige el tipo (Ctrl+N crea una versión)"_s);
        QCOMPARE(menu.button()->accessibleName(), u"Nueva página"_s);
    }

    // What each row of the popover creates, under the menu's parent.
    void newPageMenuCreates()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage parent = f.addPage(p.id, PageKind::doc, u"Padre"_s);
        const PageTemplate idea = makeTemplate(u"Idea rápida"_s, PageKind::spec, true, u"## Problema\n"_s);
        const PageTemplate decision = makeTemplate(u"ADR"_s, PageKind::decision, false, u"## Contexto\n"_s);
        f.state.store()->setTemplates({idea, decision});
        QWidget host;
        // The menu is declared after its parent and so destroyed first. The other way round, the
        // host would try to delete a child that lives on the stack.
        NewPageMenu menu(f.state, parent.id, &host);
        host.show();

        // Creating a page closes the popover, so each step below has to open it again.
        auto open = [&] {
            QTest::mouseClick(menu.button(), Qt::LeftButton);
            QVERIFY(menu.isOpen());
        };
        // Creating a page also selects it, so the new page is reached through the selection, which
        // must not be empty.
        auto created = [&f] { return f.page(*f.state.selectedPageID()); };

        open();
        QVERIFY(!menu.popover()->findChildren<QLabel *>().isEmpty());
        QTest::mouseClick(option(menu, u"Idea"_s), Qt::LeftButton);
        QVERIFY(!menu.isOpen());
        QCOMPARE(created().kind, PageKind::spec);
        // An idea is stored as a spec in research: the status is what sets it apart from a spec
        // made with its own option.
        QCOMPARE(created().status, PageStatus::research);
        QCOMPARE(created().parentID, std::optional(parent.id));
        QCOMPARE(f.state.lastKind(), PageKind::spec);

        open();
        QTest::mouseClick(option(menu, u"Versión"_s), Qt::LeftButton);
        QCOMPARE(created().kind, PageKind::changelog);
        QCOMPARE(f.state.lastKind(), PageKind::changelog);

        open();
        QCOMPARE(templateRows(menu).size(), 2);
        // Row 0 belongs to the idea, so the decision's template is row 1.
        TemplateRow *adr = templateRows(menu).at(1);
        QCOMPARE(adr->createButton()->toolTip(), u"Crear una página con la plantilla «ADR»"_s);
        QTest::mouseClick(adr->createButton(), Qt::LeftButton);
        QVERIFY(!menu.isOpen());
        QCOMPARE(created().kind, PageKind::decision);
        // The template supplies the content, while the status is the one a decision starts with.
        // The template's name does not become the title, which stays "Sin título".
        QCOMPARE(created().status, PageStatus::proposed);
        QCOMPARE(created().content, u"## Contexto\n"_s);
        QCOMPARE(created().title, u"Sin título"_s);
        QCOMPARE(created().parentID, std::optional(parent.id));

        open();
        QTest::mouseClick(templateRows(menu).at(0)->createButton(), Qt::LeftButton);
        QCOMPARE(created().status, PageStatus::research);
        QCOMPARE(created().content, u"## Problema\n"_s);
        QCOMPARE(f.state.lastKind(), PageKind::decision); // an idea leaves the Ctrl+N kind
    }

    void newPageMenuPicture_data() { appearanceRows(); }
    void newPageMenuPicture()
    {
        // Declared first, so it is still in place when the widgets and the state below are
        // destroyed.
        const PictureAppearance appearance;
        StateFixture f;
        f.openWithProduct();
        f.state.store()->setTemplates({makeTemplate(u"Idea rápida"_s, PageKind::spec, true),
                                       makeTemplate(u"Registro de decisión"_s, PageKind::decision, false)});
        // The menu opens over a window of the smallest size the app allows.
        QWidget host;
        host.resize(820, 520);
        NewPageMenu menu(f.state, std::nullopt, &host);
        host.show();
        menu.setOpen(true);
        // No real pointer moves in the test, so the row is sent the event it would get on
        // entering. The picture then shows a template row as it looks under the pointer.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(templateRows(menu).at(1), &enter);
        QVERIFY(appearance.save(*menu.popover(), u"newpage-menu"_s));
    }

    // The trash shows only under the pointer; it asks first, and "Cancelar"
    // keeps the template.
    void templateDeletionAsksFirst()
    {
        StateFixture f;
        f.openWithProduct();
        const PageTemplate t = makeTemplate(u"ADR"_s, PageKind::decision, false);
        f.state.store()->setTemplates({t});
        QWidget host;
        NewPageMenu menu(f.state, std::nullopt, &host);
        host.show();
        menu.setOpen(true);
        TemplateRow *row = templateRows(menu).at(0);
        QVERIFY(!row->deleteButton()->isVisible());
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(row, &enter);
        QVERIFY(row->deleteButton()->isVisible());
        QCOMPARE(row->deleteButton()->accessibleName(), u"Borrar la plantilla ADR"_s);

        QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
        // The template waits here while the question is open, and the popover stays open behind
        // it.
        QCOMPARE(menu.toDelete(), std::optional(t));
        QVERIFY(menu.isOpen());
        // The click has returned with the box still on screen, so the question must not block. A
        // box run with exec() would hold the test here until answered.
        QMessageBox *box = menu.deleteConfirmation();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->text(), u"¿Borrar la plantilla «ADR»?"_s);
        QCOMPARE(box->informativeText(),
                 u"Desaparece en todos tus productos. Las páginas creadas con ella no cambian."_s);
        QAbstractButton *cancel = nullptr;
        QStringList texts;
        for (QAbstractButton *b : box->buttons()) {
            texts << b->text();
            if (b->text() == u"Cancelar"_s)
                cancel = b;
        }
        // The order of a message box's buttons depends on the platform, so the texts are sorted
        // before they are compared.
        texts.sort();
        QCOMPARE(texts, (QStringList{u"Borrar plantilla"_s, u"Cancelar"_s}));
        // The comparison above has already proved that a button with this text exists, so the
        // pointer is not null.
        cancel->click();
        // Cancelling clears the waiting template, so a later deletion starts afresh, and the
        // stored list is unchanged.
        QCOMPARE(menu.toDelete(), std::nullopt);
        QCOMPARE(f.state.pageTemplates().templates(), QList<PageTemplate>{t});
        QVERIFY(menu.isOpen());

        // A template gone while the popover is open leaves it at once.
        f.state.store()->setTemplates({});
        // The rows are looked up again here; the earlier row pointer belongs to a template that is
        // gone and must not be used any more.
        QVERIFY(templateRows(menu).isEmpty());

        // A click elsewhere closes it; a click on its own button too, without
        // opening it again.
        QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(host.width() - 2, host.height() - 2));
        QVERIFY(!menu.isOpen());
        menu.setOpen(true);
        QTest::mouseClick(menu.button(), Qt::LeftButton);
        QVERIFY(!menu.isOpen());
    }

    void newAreaName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("name");
        // Six copies of twelve characters make 72, cut to 70. The first 60 are five whole copies
        // and so end in a space, which the expected name keeps: blanks are dropped before the cut,
        // not after it.
        const QString seventy = QString(u"Exportación "_s).repeated(6).left(70);
        QTest::newRow("spaces and tabs dropped") << u" \tPagos \t"_s << std::optional(u"Pagos"_s);
        QTest::newRow("70 characters cut to 60") << seventy << std::optional(seventy.left(60));
        // The emoji is two symbols and a joiner, five UTF-16 units, but counts as one character.
        // With the 59 letters it makes exactly 60, so it is kept entire and the "b" goes. A cut at
        // 60 units would split it.
        QTest::newRow("emoji counted whole")
            << (QString(59, u'a') + u"👩‍💻b"_s) << std::optional(QString(59, u'a') + u"👩‍💻"_s);
        // A name with nothing left gives no value at all, not an empty string, and the form takes
        // that as a reason not to send.
        QTest::newRow("spaces only") << u"   \t "_s << std::optional<QString>();
        // Just spaces and tabs are dropped at the ends; QString::trimmed() would take the line
        // break too.
        QTest::newRow("line breaks are kept") << u"\nPagos"_s << std::optional(u"\nPagos"_s);
    }
    void newAreaName()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, name);
        QCOMPARE(tavorn::newAreaName(typed), name);
    }

    // "Crear" shows the area and opens a blank spec in it; the form closes
    // and opens again empty. A name of spaces cannot be sent.
    void newAreaCreatesItsFirstSpec()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage open = f.addPage(p.id, PageKind::doc, u"Abierta"_s);
        // A page is open from the start, so the test can tell that a refused form leaves the
        // selection where it was.
        f.state.setSelectedPageID(open.id);
        QWidget host;
        NewAreaButton button(f.state, &host);
        host.show();
        QCOMPARE(button.plusButton()->button()->toolTip(),
                 u"Nueva área: agrupa specs, decisiones y guías (Pagos, Exportación…)"_s);

        QTest::mouseClick(button.plusButton()->button(), Qt::LeftButton);
        QVERIFY(button.isOpen());
        QCOMPARE(button.nameField()->placeholderText(), u"Pagos, Exportación…"_s);
        QTest::keyClicks(button.nameField(), u"   "_s);
        QVERIFY(!button.createButton()->isEnabled());
        // Return must obey the same rule as the disabled button: with three spaces typed, the form
        // stays open and creates nothing.
        QTest::keyClick(button.nameField(), Qt::Key_Return);
        QVERIFY(button.isOpen());
        QCOMPARE(f.state.selectedPageID(), std::optional(open.id));

        // Seven copies of eleven characters make 77, cut to 70, so the name is too long even
        // without the blanks put around it. The area is expected to be its first 60.
        const QString name = QString(u"Área larga "_s).repeated(7).left(70);
        button.nameField()->setText(u"  "_s + name + u" "_s);
        QVERIFY(button.createButton()->isEnabled());
        QTest::mouseClick(button.createButton(), Qt::LeftButton);
        QVERIFY(!button.isOpen());
        const LocalPage spec = f.page(*f.state.selectedPageID());
        QCOMPARE(spec.kind, PageKind::spec);
        QCOMPARE(spec.area, std::optional(name.left(60)));
        QCOMPARE(spec.parentID, std::nullopt);
        // The new spec is open and, at the same time, the area is the current screen beneath it.
        // The full name must be cut alike in both, or the screen would show an area without pages.
        QCOMPARE(f.state.screen(), AppScreen::area(name.left(60)));
        QVERIFY(f.state.areas().contains(name.left(60)));

        QTest::mouseClick(button.plusButton()->button(), Qt::LeftButton);
        QVERIFY(button.isOpen());
        // The long name typed before must not come back when the form opens a second time.
        QVERIFY(button.nameField()->text().isEmpty());
        button.close();
        QVERIFY(!button.isOpen());
    }

    // Each card makes a top-level page of its kind in its initial status and
    // opens it; the grid is at most 520 wide unless told otherwise.
    void kindChooser()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage parent = f.addPage(p.id, PageKind::doc, u"Padre"_s);
        // A page is selected on purpose: the cards must make top-level pages all the same, where a
        // menu with a parent would nest them.
        f.state.setSelectedPageID(parent.id);
        KindChooser chooser(f.state);
        QCOMPARE(chooser.maximumWidth(), 520);
        // Passing no width lifts the limit; QWIDGETSIZE_MAX is Qt's value for a widget without a
        // maximum.
        QCOMPARE(KindChooser(f.state, std::nullopt).maximumWidth(), QWIDGETSIZE_MAX);

        const QList<StyledButton *> cards = chooser.findChildren<StyledButton *>();
        QCOMPARE(cards.size(), 4);
        for (const PageKind kind : PageKind::allCases()) {
            StyledButton *card = nullptr;
            for (StyledButton *c : cards) {
                // The card is found by its tooltip, built from the kind's label, so the cards may
                // stand in any order.
                if (c->toolTip() == u"Crear una página de tipo "_s + kind.label())
                    card = c;
            }
            QVERIFY(card);
            // Kept from before the click, as a changed selection is the sign that the new page has
            // been opened.
            const auto selected = f.state.selectedPageID();
            card->click();
            // Waited for, because the page may be opened after the click has ended and not inside
            // it. Reading the selection at once could give the page before.
            QTRY_VERIFY(f.state.selectedPageID() != selected);
            const LocalPage page = f.page(*f.state.selectedPageID());
            QCOMPARE(page.kind, kind);
            // Compared with the kind's own starting status, so a kind that starts elsewhere needs
            // no change here.
            QCOMPARE(page.status, kind.initialStatus());
            QCOMPARE(page.parentID, std::nullopt);
        }
    }
};

TAVORN_TEST_MAIN(PageMenusTest)
#include "tst_pagemenus.moc"
