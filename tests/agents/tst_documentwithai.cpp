// Documenting a product with another AI, against the local backend: which
// access counts as connected, the watch every four seconds that stays off
// the network until one is, the access made for the job, the pages that
// arrive against the baseline, and the ask step's request and buttons, all
// through the sheet's widgets.
#include "PaintWait.h"
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "DocumentSheetFixture.h"
#include "McpCall.h"
#include "SessionFixture.h"
#include "agents/AgentSetupInstructions.h"
#include "agents/ArrivedRow.h"
#include "agents/CopyField.h"
#include "agents/DocumentStep.h"
#include "agents/DocumentWithAIModel.h"
#include "agents/DocumentWithAISheet.h"
#include "agents/OptionChip.h"
#include "pages/ListText.h"
#include "ui/style/Entrance.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/StyledButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUrlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// Every text shown in a visible label or button, or held in a tooltip.
QString everyText(const QWidget &root)
{
    QStringList texts;
    for (const QWidget *widget : root.findChildren<QWidget *>()) {
        // Visibility is judged relative to root, so the walk also works on a sheet that was never
        // shown on screen. A widget inside a hidden parent is left out as well. The walk covers
        // root's descendants, not root itself.
        if (!widget->isVisibleTo(&root))
            continue;
        texts << widget->toolTip();
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        if (const auto *text = qobject_cast<const ListText *>(widget))
            texts << text->text();
    }
    // The line break keeps neighbouring texts apart, so a search for one sentence cannot match
    // across two widgets.
    return texts.join(u'\n');
}

} // namespace

// Each test builds its own DocumentSheetFixture and follows the same path: accesses and pages are
// prepared, open() starts the sheet, then pass() or the session's clock drives the watch and the
// widgets are read. What is written before open() belongs to the starting state; what comes after
// it shows up through a pass.
class DocumentWithAITest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Connected takes both halves, an access that can write and that has been used. Each access
    // here has just one of them, so neither counts and steps 2 and 3 stay closed.
    void nothingConnectedSendsNothing()
    {
        DocumentSheetFixture f;
        f.makeAccess(u"Conectar · Claude"_s, false, true); // used, but only reads
        f.makeAccess(u"Conectar · Cursor"_s, true, false); // writes, never used
        f.open();
        QVERIFY(f.model().loaded());
        QVERIFY(!f.model().connected());
        QVERIFY(!f.model().canAsk());
        QCOMPARE(f.sheet->createButton()->text(), u"Crear acceso para Claude"_s);
        QVERIFY(f.sheet->step(1)->isActive());
        QVERIFY(!f.sheet->step(1)->isDone());
        QVERIFY(!f.sheet->step(2)->isActive());
        QVERIFY(!f.sheet->step(3)->isActive());
        QVERIFY(!f.sheet->step(2)->isEnabled());

        // Counted after open(), because opening loads the accesses itself; only requests beyond
        // these would belong to the watch.
        const qsizetype loads = f.tokenLoads();
        const qsizetype passes = f.session.passes();
        // The watch has to be running here: with a stopped one, the unchanged counts below would
        // prove nothing.
        QVERIFY(f.model().watching());
        // Four steps of 4 s cover four periods of the watch. The event loop runs after each step,
        // so every due tick gets its turn instead of one jump of 16 s merging them.
        for (int i = 0; i < 4; ++i) {
            f.session.clock.advance(4s);
            f.settle();
        }
        QCOMPARE(f.tokenLoads(), loads);
        QCOMPARE(f.session.passes(), passes);
        QCOMPARE(f.session.server.backend.requestLog().count(u"GET"_s, u"/rest/v1/access_tokens"_s), loads);
    }

    // Of the three accesses, only Cursor's both writes and has been used. Claude's is used but
    // reads only, and Claude Code's writes but is unused, so the choice cannot rest on either
    // condition alone.
    void anAccessUsedElsewhereIsConnected()
    {
        DocumentSheetFixture f;
        f.makeAccess(u"Conectar · Cursor"_s, true, true);
        f.makeAccess(u"Conectar · Claude"_s, false, true);
        f.makeAccess(u"Conectar · Claude Code"_s, true, false);
        f.open();
        QCOMPARE(f.model().connected()->name, u"Conectar · Cursor"_s);
        QVERIFY(f.model().canAsk());
        QCOMPARE(f.sheet->connectedLabel()->text(), u"Conectado con Cursor"_s);
        QVERIFY(f.model().lastUse(f.session.clock.now())->startsWith(u"Último uso "_s));
        QVERIFY(everyText(*f.sheet).contains(*f.model().lastUse(f.session.clock.now())));
        QVERIFY(f.sheet->step(1)->isDone());
        QVERIFY(f.sheet->step(2)->isActive());
        QVERIFY(f.sheet->step(3)->isActive());

        // Four seconds on, one pass syncs and reads no accesses.
        const qsizetype loads = f.tokenLoads();
        const qsizetype passes = f.session.passes();
        // 3.9 s and then 0.1 s bracket the period: nothing may happen before the full 4.0 s, and
        // exactly one pass follows at that point.
        f.session.clock.advance(3900ms);
        f.settle();
        QCOMPARE(f.session.passes(), passes);
        f.session.clock.advance(100ms);
        QTRY_COMPARE(f.session.passes(), passes + 1);
        // The pass must have ended before the loads are compared, or a request made late in it
        // would go unnoticed.
        QTRY_VERIFY(!f.model().polling());
        QCOMPARE(f.tokenLoads(), loads);
    }

    // Follows one access through its states: reconnecting with nothing made, made but unused, then
    // used. What a pass reads and whether asking is allowed differ in each.
    void theAccessMadeHereWaitsForItsFirstUse()
    {
        DocumentSheetFixture f;
        const NewAccessToken elsewhere = f.makeAccess(u"Conectar · Cursor"_s, true, true);
        f.open();
        QVERIFY(f.model().connected());

        // "Conectar otra IA" brings back the choice; asking waits for a new access.
        f.sheet->reconnectButton()->click();
        f.settle();
        QVERIFY(f.model().reconnecting());
        QVERIFY(!f.sheet->step(1)->isDone());
        QVERIFY(!f.sheet->step(2)->isActive());
        // While reconnecting with no access made yet, a pass reads the list of accesses but does
        // not sync: loads go up by one and passes stay the same.
        qsizetype loads = f.tokenLoads();
        qsizetype passes = f.session.passes();
        f.pass();
        QCOMPARE(f.tokenLoads(), loads + 1);
        QCOMPARE(f.session.passes(), passes);

        // The choice goes to the settings at once under "documentAgent", and the button's text and
        // tooltip follow it.
        f.choose(u"other"_s);
        QCOMPARE(f.session.defaults.string(u"documentAgent"_s), u"other"_s);
        QCOMPARE(f.sheet->createButton()->text(), u"Crear acceso para tu IA"_s);
        QCOMPARE(f.sheet->createButton()->toolTip(), u"Crear un acceso de lectura y escritura a Tavorn para tu IA"_s);
        // Leaves a copied mark on purpose, so that the check after create() shows that making an
        // access clears it.
        f.model().copy(u"antes"_s, u"prompt"_s);
        f.create();
        QVERIFY(f.model().created());
        QVERIFY(!f.model().copied());
        // An access made here is enough to ask with, even before its first use; connected() stays
        // empty until that use is seen.
        QVERIFY(f.model().canAsk());
        QVERIFY(!f.model().connected()); // the older access no longer counts
        QVERIFY(f.sheet->step(2)->isActive());
        QVERIFY(f.sheet->instructions());
        QVERIFY(everyText(*f.sheet).contains(u"Se marcará como conectado en cuanto tu IA use Tavorn."_s));
        // The new access is expected at the head of the list, which the comparison of ids below
        // confirms.
        const AccessToken made = f.model().tokens().first();
        QCOMPARE(made.id, f.model().created()->id);
        QCOMPARE(made.name, u"Documentar con IA · IA"_s);
        QVERIFY(made.canWrite);
        // Kept as a copy, because open() further down replaces the sheet and its model while the
        // last checks still need the text.
        const QString token = f.model().created()->token;
        QCOMPARE(f.sheet->instructions()->fields().first()->key(), u"json"_s);
        QVERIFY(f.sheet->instructions()->fields().first()->value().contains(token));

        // Another AI picked: its steps at once, with the same token.
        f.choose(u"claudeCode"_s);
        // The set of fields depends on the chosen AI, "json" for the generic one and "command" for
        // Claude Code. Switching rebuilds the instructions without making a second access.
        QCOMPARE(f.sheet->instructions()->fields().first()->key(), u"command"_s);
        QVERIFY(f.sheet->instructions()->fields().first()->value().contains(token));

        // Not used yet: each pass reads the accesses and syncs.
        loads = f.tokenLoads();
        passes = f.session.passes();
        f.pass();
        QCOMPARE(f.tokenLoads(), loads + 1);
        QCOMPARE(f.session.passes(), passes + 1);
        QVERIFY(f.model().reconnecting());

        // The use happens on the server alone; the model learns of it in the next pass, which is
        // also what ends the reconnecting state.
        f.use(token);
        f.pass();
        QCOMPARE(f.model().connected()->id, made.id);
        QVERIFY(!f.model().reconnecting());
        // The label takes the part of the access's name after the dot: "Documentar con IA · IA"
        // gives "IA", as "Conectar · Cursor" gives "Cursor".
        QCOMPARE(f.sheet->connectedLabel()->text(), u"Conectado con IA"_s);
        QVERIFY(f.sheet->step(1)->isDone());
        // Rules out that the match above was the older Cursor access, which is also writable and
        // used.
        QVERIFY(elsewhere.id != made.id);

        // The token was never written down, and is gone with the sheet.
        f.session.defaults.sync();
        // Read from disk after the sync() above, so that a token still held in memory by the
        // settings would have reached the file.
        QFile settings(f.session.defaults.filePath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains(token.toUtf8()));
        f.open();
        QVERIFY(!f.model().created());
        QVERIFY(!everyText(*f.sheet).contains(token));
    }

    // The baseline is what the sheet finds when it opens. A page outside it counts as new, and a
    // page in it counts as updated once it is edited later.
    void arrivalsAgainstTheBaseline()
    {
        DocumentSheetFixture f;
        const QUuid before = f.writePage(u"Pagos"_s, u"Cobros"_s);
        // writePage() puts the page on the server only; this sync brings it here before the sheet
        // opens, making it part of the baseline.
        f.session.sync();
        f.makeAccess(u"Conectar · Claude Code"_s, true, true);
        f.open();
        QVERIFY(f.model().arrived().isEmpty());
        QCOMPARE(f.sheet->footerText(), u"Tu código lo lee tu agente; a Tavorn solo llegan las páginas que escribe."_s);
        QVERIFY(!f.sheet->documentationButton()->isVisibleTo(f.sheet.get()));
        QVERIFY(everyText(*f.sheet).contains(u"Esperando a tu agente…"_s));

        const QUuid guide = f.writePage(u"Cómo cobrar"_s, u"Cobros"_s);
        // No title and no area: this page exercises the placeholder title and the row without an
        // area.
        const QUuid untitled = f.writePage(QString(), std::nullopt, PageKind::spec);
        f.pass();
        // Edited here after the other AI's pages (their times are the server's).
        f.session.clock.setNow(QDateTime::currentDateTimeUtc().addSecs(60));
        // An edit made on this device counts as an update too. The clock set a minute ahead makes
        // it the latest edit, which puts the page first in the list.
        f.state().saveLocal(before, std::nullopt, u"Otro texto."_s);
        f.settle();

        const QList<PageSummary> arrived = f.model().arrived();
        QCOMPARE(arrived.size(), 3);
        QCOMPARE(arrived.first().id, before); // edited last
        // Two pages are new, the guide and the untitled one, and "Pagos" is updated. The guide and
        // "Pagos" share the area "Cobros" and the untitled page has none, which leaves one area.
        QCOMPARE(f.model().arrivalSummary(arrived), u"2 páginas nuevas · 1 actualizada · 1 área"_s);
        QCOMPARE(f.sheet->footerText(), u"2 páginas nuevas · 1 actualizada · 1 área"_s);
        QVERIFY(f.sheet->documentationButton()->isVisibleTo(f.sheet.get()));
        const QList<ArrivedRow *> rows = f.sheet->arrivedRows();
        QCOMPARE(rows.size(), 3);
        QStringList badges;
        for (const ArrivedRow *row : rows)
            badges << row->findChild<ListText *>(u"badge"_s)->text();
        // Both new pages carry the same badge, so this fixes the place of the updated page but not
        // the order of the other two.
        QCOMPARE(badges, (QStringList{u"Actualizada"_s, u"Nueva"_s, u"Nueva"_s}));
        ArrivedRow *untitledRow = nullptr;
        for (ArrivedRow *row : rows) {
            if (row->findChild<ListText *>(u"title"_s)->text() == u"Sin título")
                untitledRow = row;
        }
        QVERIFY(untitledRow);
        // Found by id, as the order of the two new pages is not settled; its code is needed for
        // the tooltip.
        const PageSummary untitledPage
            = *std::find_if(arrived.cbegin(), arrived.cend(), [&](const PageSummary &p) { return p.id == untitled; });
        // The tooltip uses the page's real title, which is empty, and not the "Sin título" of the
        // row. That is why the expected text ends in a space after the code.
        QCOMPARE(untitledRow->button()->toolTip(),
                 plainToolTip(u"Abrir "_s + untitledPage.code().value_or(QString()) + u" "_s));
        // Without an area the row has no such widget at all, rather than an empty one.
        QVERIFY(!untitledRow->findChild<ListText *>(u"area"_s));

        // The request copied and a page there: step 2 is done.
        QVERIFY(!f.sheet->step(2)->isDone());
        // Arrived pages alone did not complete step 2, as the check above shows; copying the
        // request is the other half.
        f.sheet->copyPromptButton()->click();
        f.settle();
        QVERIFY(f.sheet->step(2)->isDone());

        // A row opens its page and closes the sheet.
        QSignalSpy closed(f.sheet.get(), &DocumentWithAISheet::closeRequested);
        // The sheet only asks to be closed and the fixture keeps it, so the test can go on
        // clicking in the same widgets.
        for (ArrivedRow *row : rows) {
            if (row->findChild<ListText *>(u"title"_s)->text() == u"Cómo cobrar")
                row->button()->click();
        }
        QCOMPARE(closed.size(), 1);
        QTRY_COMPARE(f.state().selectedPageID(), std::optional<QUuid>(guide));

        // "Ver la documentación" opens the first arrival without an overview,
        // the overview once there is one.
        f.state().setSelectedPageID(std::nullopt);
        // With no overview among the pages, the first arrival is opened: "Pagos", the one edited
        // last.
        f.sheet->documentationButton()->click();
        QTRY_COMPARE(f.state().selectedPageID(), std::optional<QUuid>(before));
        const QUuid overview = f.writePage(u"Visión general"_s, std::nullopt);
        f.pass();
        f.sheet->documentationButton()->click();
        QTRY_COMPARE(f.state().selectedPageID(), std::optional<QUuid>(overview));
        // One request to close from the row and one from each of the two clicks on the
        // documentation button.
        QCOMPARE(closed.size(), 3);

        // A new opening takes a new baseline.
        f.open();
        QVERIFY(f.model().arrived().isEmpty());
    }

    // Rows present as the sheet opens stand still; a page that arrives later
    // comes in, and the rows already listed stay put. The footer's counts
    // fade in, and a step turning done crossfades its marker.
    void arrivalsComeIn()
    {
        DocumentSheetFixture f;
        f.writePage(u"Pagos"_s, u"Cobros"_s);
        f.session.sync();
        f.makeAccess(u"Conectar · Claude Code"_s, true, true);
        f.open();
        f.writePage(u"Cómo cobrar"_s, u"Cobros"_s);
        f.pass();
        // Only "Cómo cobrar" is listed, since "Pagos" was synced before the sheet opened.
        QCOMPARE(f.sheet->arrivedRows().size(), 1);
        QVERIFY(Entrance::isArriving(f.sheet->arrivedRows().first()));
        auto *footer = f.sheet->findChild<QLabel *>(u"footer"_s);
        QVERIFY(Entrance::isArriving(footer));
        // The first row and the footer must finish before the next page arrives. Otherwise the old
        // row could still be moving and the loop below could not tell it from the new one.
        QTRY_VERIFY(!Entrance::isArriving(f.sheet->arrivedRows().first()));
        QTRY_VERIFY(!Entrance::isArriving(footer));
        // The fade must take its graphics effect away with it, and the row's height limit must be
        // back to Qt's "no maximum", or the row could not grow with its text.
        QVERIFY(!footer->graphicsEffect());
        QCOMPARE(f.sheet->arrivedRows().first()->maximumHeight(), QWIDGETSIZE_MAX);

        f.writePage(u"Cómo devolver"_s, u"Cobros"_s);
        f.pass();
        const QList<ArrivedRow *> rows = f.sheet->arrivedRows();
        QCOMPARE(rows.size(), 2);
        for (ArrivedRow *row : rows) {
            // Rows are told apart by title, not position: the old one must stand still and the
            // other must be arriving.
            const bool old = row->findChild<ListText *>(u"title"_s)->text() == u"Cómo cobrar";
            QCOMPARE(Entrance::isArriving(row), !old);
        }

        // 1.0 is a marker at rest. The value drops below it when the step turns done and returns
        // to it as the crossfade ends, so it is read right after one settle(), while the change
        // still runs.
        QCOMPARE(f.sheet->step(2)->markerChange(), 1.0);
        f.sheet->copyPromptButton()->click();
        f.settle();
        QVERIFY(f.sheet->step(2)->isDone());
        QVERIFY(f.sheet->step(2)->markerChange() < 1.0);
        QTRY_COMPARE(f.sheet->step(2)->markerChange(), 1.0);
    }

    // Numbers 0 to 44 give 23 even pages in "Equipo" and 22 odd ones in "Cobros". The rows stop at
    // 40 while the footer counts all 45, and a count of zero, here the updated pages, is left out
    // of its text.
    void manyArrivalsListFortyAndCountAll()
    {
        DocumentSheetFixture f;
        f.makeAccess(u"Conectar · Claude Code"_s, true, true);
        f.open();
        for (int i = 0; i < 45; ++i)
            f.writePage(u"Guía %1"_s.arg(i), i % 2 ? u"Cobros"_s : u"Equipo"_s);
        f.pass();
        QCOMPARE(f.model().arrived().size(), 45);
        QCOMPARE(f.sheet->arrivedRows().size(), 40);
        QCOMPARE(f.sheet->footerText(), u"45 páginas nuevas · 2 áreas"_s);
    }

    void askStepFollowsTheChoices()
    {
        DocumentSheetFixture f;
        // The repository has to be on the product before the sheet opens; the clone command
        // checked further down is built from it.
        Product product = f.session.store().products().first();
        product.githubRepo = u"ana/alfa"_s;
        f.session.store().setProducts({product});
        f.makeAccess(u"Conectar · Claude"_s, true, true);
        f.open();
        QCOMPARE(f.sheet->requestText(), f.model().prompt());
        QCOMPARE(f.sheet->requestText().split(u'\n').size(), 11);

        // The chips change the request at once and are kept.
        const QList<OptionChip *> chips = f.sheet->chips();
        QCOMPARE(chips.size(), 3);
        // A chip's tooltip tells what a click would do, not its present state: a chip that is on
        // offers to leave its part out, one that is off offers to ask for it.
        QCOMPARE(chips[0]->toolTip(), u"No pedir specs de lo que ya existe"_s);
        chips[0]->click();
        chips[1]->click();
        f.settle();
        QVERIFY(!chips[0]->isOn());
        QCOMPARE(chips[1]->toolTip(), u"Pedir también guías de ayuda"_s);
        // Both chips were on, and turning them off shortens the request from 11 lines to 9. Index
        // 6 below is therefore the seventh line of the shorter text.
        QCOMPARE(f.sheet->requestText().split(u'\n').size(), 9);
        QCOMPARE(f.sheet->requestText().split(u'\n')[6],
                 u"   - Decisiones (accepted) para las elecciones importantes que "
                 "se ven en el código: stack, servicios, cómo se guardan los "
                 "datos."_s);
        QCOMPARE(f.session.defaults.boolean(u"documentSpecs"_s), std::optional<bool>(false));
        // Opening again destroys the old sheet and its chips, so the pointers in the list above
        // must not be used from here on; the new sheet is asked for its own. The untouched third
        // chip is still on.
        f.open();
        QVERIFY(!f.sheet->chips()[0]->isOn());
        QVERIFY(f.sheet->chips()[2]->isOn());

        // Claude: copy, and open a new conversation with the request.
        QCOMPARE(f.sheet->copyPromptButton()->text(), u"Copiar petición"_s);
        QVERIFY(f.sheet->openClaudeButton()->isVisibleTo(f.sheet.get()));
        QVERIFY(!f.sheet->openClaudeCodeButton()->isVisibleTo(f.sheet.get()));
        f.sheet->openClaudeButton()->click();
        f.settle();
        // Opening the conversation also copies the request, so the copy button changes without
        // having been clicked.
        QCOMPARE(f.sheet->copyPromptButton()->text(), u"Petición copiada"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), f.model().prompt());
        QCOMPARE(f.session.opened.size(), 1);
        const QUrl chat = f.session.opened.first();
        QCOMPARE(chat.host(), u"claude.ai"_s);
        QCOMPARE(chat.path(), u"/new"_s);
        // Full decoding undoes the percent-encoding of line breaks and accented letters, so the
        // parameter can be compared with the prompt as it is.
        QCOMPARE(QUrlQuery(chat).queryItemValue(u"q"_s, QUrl::FullyDecoded), f.model().prompt());

        // The clone command takes the copied mark from the request.
        QVERIFY(f.sheet->cloneChip()->isVisibleTo(f.sheet.get()));
        f.sheet->cloneChip()->click();
        f.settle();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"git clone https://github.com/ana/alfa"_s);
        QCOMPARE(f.sheet->copyPromptButton()->text(), u"Copiar petición"_s);

        // Cursor: the copy button alone. Claude Code: the terminal and the
        // slash command.
        f.sheet->reconnectButton()->click();
        f.settle();
        f.choose(u"cursor"_s);
        QVERIFY(!f.sheet->openClaudeButton()->isVisibleTo(f.sheet.get()));
        QVERIFY(!f.sheet->openClaudeCodeButton()->isVisibleTo(f.sheet.get()));
        QVERIFY(!everyText(*f.sheet).contains(u"/mcp__tavorn__documentar"_s));
        f.choose(u"claudeCode"_s);
        // isEnabledTo() also takes into account the parents between the button and the sheet, so a
        // disabled step counts too. Reconnecting has begun and no new access exists yet.
        QVERIFY(!f.sheet->openClaudeCodeButton()->isEnabledTo(f.sheet.get())); // nothing to ask with yet
        f.create();
        QVERIFY(f.sheet->openClaudeCodeButton()->isVisibleTo(f.sheet.get()));
        QVERIFY(everyText(*f.sheet).contains(u"o escribe /mcp__tavorn__documentar en Claude Code"_s));
        QString opened;
        // Stands in for the real terminal: it records the path of the script and reports success.
        // It holds a reference to the local string, which must live until another opener replaces
        // it.
        f.model().setTerminalOpener([&](const QString &script) {
            opened = script;
            return true;
        });
        f.sheet->openClaudeCodeButton()->click();
        f.settle();
        QFile script(opened);
        QVERIFY(script.open(QIODevice::ReadOnly));
        QVERIFY(script.readAll().contains(f.model().prompt().split(u'\n').first().toUtf8()));
        QCOMPARE(f.sheet->copyPromptButton()->text(), u"Petición copiada"_s);
        QVERIFY(!f.model().error());

        // An opener that returns false is the failure path: the sheet shows its sentence instead
        // of reporting success.
        f.model().setTerminalOpener([](const QString &) { return false; });
        f.sheet->openClaudeCodeButton()->click();
        f.settle();
        QVERIFY(everyText(*f.sheet).contains(u"No se ha podido abrir una terminal."_s));
    }

    void failuresShowTheirSentence()
    {
        DocumentSheetFixture f;
        // Offline before opening, so the first load of the accesses is what fails. The model still
        // ends up loaded, with the error in place of a list.
        f.session.goOffline();
        f.open();
        QVERIFY(f.model().loaded());
        QCOMPARE(f.model().error(), u"Ver las conexiones necesita conexión a internet."_s);
        QVERIFY(everyText(*f.sheet).contains(u"Ver las conexiones necesita conexión a internet."_s));
        // The newer failure replaces the sentence of the older one. The button stays enabled with
        // its text unchanged, so the same click can be tried again.
        f.create();
        QCOMPARE(f.model().error(), u"Conectar una IA necesita conexión a internet."_s);
        QVERIFY(!f.model().created());
        QVERIFY(f.sheet->createButton()->isEnabled());
        QCOMPARE(f.sheet->createButton()->text(), u"Crear acceso para Claude"_s);

        f.session.goOnline();
        // A successful try clears the error as well as making the access.
        f.create();
        QVERIFY(!f.model().error());
        QVERIFY(f.model().created());
    }

    // With these options the fixture neither starts the session nor selects a product, so the
    // sheet has to open on its defaults and state what is missing.
    void withoutProductOrBackend()
    {
        DocumentSheetFixture f(SessionFixture::Options{.signedIn = false, .withProduct = false, .withClient = false});
        // The stored values are matched exactly: "Claude" with a capital is not one of them, so it
        // serves as a text that names no AI.
        f.session.defaults.setValue(u"documentAgent"_s, u"Claude"_s);
        f.open();
        QCOMPARE(f.sheet->findChild<QLabel *>(u"title"_s)->text(), u"Documenta «tu producto» con IA"_s);
        QCOMPARE(f.model().error(), u"Falta configurar Supabase en la app."_s);
        // The two fallbacks differ on purpose in the expected texts: the title addresses the
        // person ("tu producto"), while the request is written in the person's voice ("mi
        // producto").
        QVERIFY(f.model().prompt().startsWith(u"Documenta el producto «mi producto» en Tavorn"_s));
        // A stored text that names no AI is Claude, with no segment chosen.
        QCOMPARE(f.sheet->createButton()->text(), u"Crear acceso para Claude"_s);
        for (const StyledButton *segment : f.sheet->agentSegments())
            QVERIFY(!segment->isChecked());
    }

    // Qt Test runs pictures() once for each row added here.
    void pictures_data() { appearanceRows(); }
    void pictures()
    {
        // Declared before the fixture, so it exists before the sheet is built and outlives it.
        const PictureAppearance appearance;
        DocumentSheetFixture f;
        f.open();
        // The pictures need a window that is really exposed and painted; the other tests read the
        // widgets without showing the sheet.
        f.sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.sheet.get()));
        QVERIFY(waitForPaint(f.sheet.get()));
        QVERIFY(appearance.save(*f.sheet, u"documentwithai-connect"_s));

        f.choose(u"claudeCode"_s);
        f.create();
        QVERIFY(waitForPaint(f.sheet.get()));
        QVERIFY(appearance.save(*f.sheet, u"documentwithai-instructions"_s));
        // Stops 28 pixels above the step, which leaves some room over its heading in the picture.
        f.sheet->scrollArea()->verticalScrollBar()->setValue(f.sheet->step(2)->y() - 28);
        QVERIFY(waitForPaint(f.sheet.get()));
        QVERIFY(appearance.save(*f.sheet, u"documentwithai-ask"_s));

        // The use and the pages all come before the one pass below, which picks up both the
        // connection and the arrivals.
        f.use(f.model().created()->token);
        f.writePage(u"Visión general"_s, std::nullopt);
        f.writePage(u"Cómo cobrar"_s, u"Cobros"_s);
        f.writePage(u"Pagos con tarjeta"_s, u"Cobros"_s, PageKind::spec);
        f.pass();
        f.sheet->copyPromptButton()->click();
        QScrollBar *bar = f.sheet->scrollArea()->verticalScrollBar();
        // The bar cannot go past its maximum: if step 3 began at 900 and the maximum were 700, it
        // would rest at 700. Hence the smaller of the two.
        QTRY_COMPARE(bar->value(), std::min(f.sheet->step(3)->y(), bar->maximum()));
        // The rows that came in have finished coming in.
        const auto settled = [&f] {
            // The rows are asked for again on every try, so the check follows the sheet's present
            // rows rather than an earlier list.
            const QList<ArrivedRow *> rows = f.sheet->arrivedRows();
            return std::none_of(rows.cbegin(), rows.cend(),
                                [](const ArrivedRow *row) { return Entrance::isArriving(row); });
        };
        // Without this wait the picture could catch the rows halfway through coming in.
        QTRY_VERIFY(settled());
        QVERIFY(waitForPaint(f.sheet.get()));
        QVERIFY(appearance.save(*f.sheet, u"documentwithai-arrivals"_s));
    }
};

// The class is declared in a .cpp file, so the moc output included below has to be compiled with
// it; without that, what Q_OBJECT declares would have no definition.
TAVORN_TEST_MAIN(DocumentWithAITest)
#include "tst_documentwithai.moc"
