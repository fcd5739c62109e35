// The workshop record: its stored JSON, the strict reading that turns a bad
// value into no workshop, the lazy lookup and the changed-file records.
#include "TavornTest.h"

#include "StateFixture.h"
#include "platform/Json.h"
#include "workshop/WorkshopState.h"
#include "workshop/WorkshopStoredForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// This ID and the key below spell the same UUID and must change together. The key uses upper case
// without braces, while QUuid::toString gives lower case.
const QUuid specID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);
const QString key = u"workshop.6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;

// Returns a record with the required and optional keys present, plus an unknown one, "later", that
// reading has to ignore. The folder is a parameter because lookup depends on whether it exists.
QJsonObject storedJson(const QString &folder)
{
    const QJsonObject message{{u"id"_s, u"0C2E3A4B-5D6E-4F70-8192-A3B4C5D6E7F8"_s},
                              {u"fromTavorn"_s, true},
                              {u"text"_s, u"Hecho."_s},
                              {u"steps"_s, QJsonArray{u"$ npm test"_s}}};
    return QJsonObject{{u"specID"_s, specID.toString(QUuid::WithoutBraces).toUpper()},
                       {u"folder"_s, folder},
                       {u"branch"_s, u"tavorn/s-7-exportar-a-csv"_s},
                       {u"base"_s, u"HEAD"_s},
                       {u"sessionID"_s, u"ses-1"_s},
                       {u"messages"_s, QJsonArray{message}},
                       {u"prURL"_s, u"https://github.com/acme/app/pull/3"_s},
                       {u"tooBig"_s, false},
                       {u"later"_s, u"ignored"_s}};
}

// The compact form matters: lookup() searches this text for `"folder":""`, which would not match
// if there were a space after the colon.
QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// The temporary folder is created with the test object and shared by its tests, which use it as a
// worktree that exists on disk.
class WorkshopRecordTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_worktree;

private Q_SLOTS:
    // A new workshop leaves out what it does not know; the message keys are
    // always there and ids are upper case.
    void storedForm()
    {
        Workshop workshop;
        workshop.specID = specID;
        workshop.folder = u"/w"_s;
        workshop.branch = u"tavorn/cambio"_s;
        workshop.base = u"HEAD"_s;
        const QJsonObject fresh = workshop.toJson();
        // QJsonObject::keys() returns the keys sorted, so the expected list must be alphabetical.
        // The session, the address and the turnRunning flag are absent from a fresh record.
        QCOMPARE(fresh.keys(),
                 (QStringList{u"base"_s, u"branch"_s, u"folder"_s, u"messages"_s, u"specID"_s, u"tooBig"_s}));
        QCOMPARE(fresh.value(u"specID"_s).toString(), u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);
        QCOMPARE(fresh.value(u"messages"_s).toArray().size(), 0);

        // Two messages with identical text must still get different IDs.
        workshop.messages = {Workshop::Message(false, u"Otra vez"_s), Workshop::Message(false, u"Otra vez"_s)};
        QVERIFY(workshop.messages[0].id != workshop.messages[1].id);
        const QJsonObject message = workshop.toJson().value(u"messages"_s).toArray().at(0).toObject();
        QCOMPARE(message.keys(), (QStringList{u"fromTavorn"_s, u"id"_s, u"steps"_s, u"text"_s}));
        QCOMPARE(message.value(u"id"_s).toString(), workshop.messages[0].id.toString(QUuid::WithoutBraces).toUpper());

        // The round trip compares records and not JSON, since the unknown "later" key is dropped
        // on the first read.
        const Workshop full = Workshop::fromJson(storedJson(u"/w"_s));
        QCOMPARE(Workshop::fromJson(full.toJson()), full);
        QCOMPARE(full.messages.at(0).steps, QStringList{u"$ npm test"_s});
    }

    // The stored text re-encodes only changed messages, and always reads
    // back as the whole record.
    void storedText()
    {
        // The folder's own text contains `"messages":[]`, so an encoder that looked for the
        // message list by searching the text could hit the wrong place.
        Workshop workshop = Workshop::fromJson(storedJson(u"/w/\"messages\":[]"_s));
        // One form serves every check below, so each encoding can meet what was kept from the one
        // before; a new form each time would never exercise that reuse.
        WorkshopStoredForm form;
        // Both sides are compared as parsed objects, so key order does not matter. A failing
        // QCOMPARE returns only from the lambda: the test is marked failed, but the later steps
        // still run.
        const auto check = [&] { QCOMPARE(Json::parseObject(form.encode(workshop)), workshop.toJson()); };
        check();
        // The text changes while the message's ID stays the same, so reuse decided by ID alone
        // would give back the old text.
        workshop.messages.last().text += u"\n\nY más «texto»."_s;
        check();
        workshop.messages.last().steps.append(u"$ npm test"_s);
        workshop.messages.append(Workshop::Message(false, u"Otra"_s));
        workshop.sessionID.reset();
        check();
        // Going from several messages to none must not leave earlier ones in the stored text.
        workshop.messages.clear();
        check();
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("stored"); // what is under the key; empty for nothing
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("withSession");
        // The folder is left empty here, and lookup() puts the real path in before storing the
        // text.
        const QJsonObject good = storedJson(QString());
        auto without = [&](std::initializer_list<QString> keys) {
            QJsonObject object = good;
            for (const QString &name : keys)
                object.remove(name);
            return text(object);
        };
        QTest::newRow("whole record") << text(good) << true << true;
        // Both optional keys are removed together, which lets `withSession` stand for the two of
        // them in lookup().
        QTest::newRow("no session nor address") << without({u"sessionID"_s, u"prURL"_s}) << true << false;
        // A missing flag is not read as false; it makes the whole record unreadable.
        QTest::newRow("no tooBig") << without({u"tooBig"_s}) << false << false;
        QTest::newRow("no messages") << without({u"messages"_s}) << false << false;
        QJsonObject brokenMessage = good;
        brokenMessage.insert(u"messages"_s,
                             QJsonArray{QJsonObject{{u"id"_s, u"0C2E3A4B-5D6E-4F70-8192-A3B4C5D6E7F8"_s},
                                                    {u"fromTavorn"_s, true},
                                                    {u"text"_s, u"x"_s}}});
        // One incomplete message rejects the whole record; it is not simply skipped.
        QTest::newRow("message without steps") << text(brokenMessage) << false << false;
        QJsonObject badID = good;
        badID.insert(u"specID"_s, u"6F9619FF"_s);
        QTest::newRow("bad uuid") << text(badID) << false << false;
        QTest::newRow("not json") << u"{\"specID\""_s << false << false;
    }

    // What decodes loads (and only while its folder exists); the rest is no
    // workshop and stays stored as it was.
    void lookup()
    {
        QFETCH(QString, stored);
        QFETCH(bool, found);
        QFETCH(bool, withSession);
        StateFixture f;
        // Fills the empty folder with the existing worktree, so that a rejected row fails for its
        // own defect and not for a missing folder. Text without that pattern, such as the "not
        // json" row, passes through unchanged.
        const QString value = stored.replace(u"\"folder\":\"\""_s, u"\"folder\":\""_s + m_worktree.path() + u'"');
        f.defaults.setValue(key, value);
        const std::optional<Workshop> workshop = f.state.workshop().workshop(specID);
        QCOMPARE(workshop.has_value(), found);
        // Reading must leave the setting exactly as it was, for accepted and rejected records
        // alike.
        QCOMPARE(f.defaults.string(key), std::optional<QString>(value));
        if (workshop) {
            QCOMPARE(workshop->folder, m_worktree.path());
            QCOMPARE(workshop->sessionID.has_value(), withSession);
            QCOMPARE(workshop->prURL.has_value(), withSession);
            // A successful lookup also places the record in the map of loaded workshops.
            QCOMPARE(f.state.workshop().workshops().value(specID), *workshop);
        }
    }

    // The first call reads the settings, later ones the record in memory; a
    // folder deleted by hand or a lower-case key is no workshop.
    void loadedOnce()
    {
        StateFixture f;
        f.defaults.setValue(key, text(storedJson(m_worktree.path())));
        WorkshopState &workshops = f.state.workshop();
        QVERIFY(workshops.workshop(specID));
        // With the setting gone, the next answer can come only from memory.
        f.defaults.remove(key);
        QCOMPARE(workshops.workshop(specID)->sessionID, std::optional<QString>(u"ses-1"_s));

        // A separate fixture is needed, as the first state already holds this workshop in memory.
        // The missing folder hides the record but must not delete its setting.
        StateFixture g;
        g.defaults.setValue(key, text(storedJson(m_worktree.path() + u"/gone"_s)));
        QCOMPARE(g.state.workshop().workshop(specID), std::nullopt);
        QVERIFY(g.defaults.contains(key));

        StateFixture h;
        // toString gives lower-case letters, so this key differs from `key` only in case and must
        // not be found.
        h.defaults.setValue(u"workshop."_s + specID.toString(QUuid::WithoutBraces),
                            text(storedJson(m_worktree.path())));
        QCOMPARE(h.state.workshop().workshop(specID), std::nullopt);
    }

    // A record stored while its turn ran, found at a start: Tavorn ended
    // during the turn. Its reply says so, once, and no turn starts again.
    void aTurnCutOffByTheAppEndingShowsAsInterrupted()
    {
        StateFixture f;
        QJsonObject stored = storedJson(m_worktree.path());
        // This flag is what marks the record as stored in the middle of a turn.
        stored.insert(u"turnRunning"_s, true);
        f.defaults.setValue(key, text(stored));
        const std::optional<Workshop> workshop = f.state.workshop().workshop(specID);
        QVERIFY(workshop);
        QCOMPARE(workshop->messages.last().text, u"Hecho.\n\n_(Interrumpido: Tavorn se cerró antes de terminar.)_"_s);
        QVERIFY(!workshop->turnRunning);
        QCOMPARE(f.state.workshop().workshopRunning(), std::nullopt);
        // The corrected record must also be written back, with the note added and the flag off,
        // and not just kept in memory.
        const Workshop rewritten = Workshop::fromJson(Json::parseObject(f.defaults.string(key)->toUtf8()));
        QCOMPARE(rewritten, *workshop);

        // Simulates the next start from the rewritten setting. Since the flag is now off, the note
        // must not be added a second time.
        StateFixture next;
        next.defaults.setValue(key, *f.defaults.string(key));
        QCOMPARE(next.state.workshop().workshop(specID), workshop);
    }

    void numstat_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QList<WorkshopChange>>("changes");
        using Changes = QList<WorkshopChange>;
        // Each record is added, removed and path, split by tabs and ended by a NUL. The literal is
        // broken after `\0` because `\012` would be read as one octal escape, a newline.
        QTest::newRow("two files") << u"3\t1\tsrc/a.ts\0"
                                      "12\t0\tmenú.txt\0"_s
                                   << Changes{{u"src/a.ts"_s, 3, 1}, {u"menú.txt"_s, 12, 0}};
        // Dashes in place of counts become zeros, and the file is still listed.
        QTest::newRow("binary") << u"-\t-\tlogo.png\0"_s << Changes{{u"logo.png"_s, 0, 0}};
        // Only the first two tabs separate fields; a later one belongs to the path.
        QTest::newRow("tab in the path") << u"1\t0\ta\tb.txt\0"_s << Changes{{u"a\tb.txt"_s, 1, 0}};
        // "1\t0" has two fields and "x" has one, so both are dropped, and reading goes on to the
        // valid record after them.
        QTest::newRow("short records skipped") << u"1\t0\0"
                                                  "x\0"
                                                  "2\t2\tok\0"_s
                                               << Changes{{u"ok"_s, 2, 2}};
        QTest::newRow("nothing") << QString() << Changes{};
    }

    void numstat()
    {
        QFETCH(QString, output);
        QFETCH(QList<WorkshopChange>, changes);
        QCOMPARE(WorkshopChange::listFromNumstat(output), changes);
    }
};

TAVORN_TEST_MAIN(WorkshopRecordTest)
#include "tst_workshoprecord.moc"
