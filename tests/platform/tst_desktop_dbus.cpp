// The desktop pieces an export uses: showing a file in the file manager
// (through a file manager on the private bus, or its folder when none
// answers) and finding and starting an installed application by name.
#include "TavornTest.h"

#include "platform/DesktopApplication.h"
#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tavorn;
using namespace Qt::StringLiterals;

namespace {

// A file manager on the session bus that records what it was asked to show.
class FakeFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // The object is registered before the name is claimed, so a caller that finds the name on the
    // bus also finds something at the path. If the first step fails, the && leaves the name
    // unclaimed and registered() stays false.
    FakeFileManager()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_registered = bus.registerObject(u"/org/freedesktop/FileManager1"_s, this, QDBusConnection::ExportAllSlots)
            && bus.registerService(u"org.freedesktop.FileManager1"_s);
    }
    // Giving the name back is what lets the test go on to the case where nobody answers; the name
    // goes first, so no caller can find it with its object already gone.
    ~FakeFileManager() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(u"org.freedesktop.FileManager1"_s);
        bus.unregisterObject(u"/org/freedesktop/FileManager1"_s);
    }
    bool registered() const { return m_registered; }
    QList<QStringList> shown;

public Q_SLOTS:
    // The second string is unused but must stay in the signature: D-Bus matches a call to a slot
    // by its argument types.
    void ShowItems(const QStringList &uris, const QString &) { shown.append(uris); }

private:
    bool m_registered = false;
};

// May be called repeatedly, since mkpath succeeds on a folder that already exists. The QVERIFY
// returns from this helper alone: the test is marked as failed, but its caller runs on. The entry
// reaches the disk when the QFile goes out of scope.
void writeEntry(const QString &file, const QString &body)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/applications"_s;
    QDir().mkpath(folder);
    QFile entry(folder + u'/' + file);
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write(body.toUtf8());
}

} // namespace

class DesktopTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFileManagerShowsTheFileElseItsFolderOpens()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"S-12 v3.html"_s);
        QList<QUrl> opened;
        const auto opener = [&opened](const QUrl &folder) { opened.append(folder); };
        {
            // Lives only to the end of this block, so the same showItem call below meets a bus
            // without a file manager.
            FakeFileManager manager;
            QVERIFY2(manager.registered(), "needs a session bus");
            FileManager::showItem(path, opener);
            // The fake shares this thread, so the call can reach it only while QTRY_COMPARE runs
            // the event loop.
            QTRY_COMPARE(manager.shown.size(), 1);
            QCOMPARE(manager.shown[0], QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
            QVERIFY(manager.shown[0][0].endsWith(u"S-12%20v3.html"_s));
        }
        QVERIFY(opened.isEmpty());
        FileManager::showItem(path, opener);
        // The fallback also arrives through the event loop, and it gets the folder's address, not
        // the file's.
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0], QUrl::fromLocalFile(dir.path()));
    }

    void anApplicationIsFoundByItsExactNameAndStarted()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(u"started"_s);
        const QString script = dir.filePath(u"figma.sh"_s);
        QFile program(script);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(u"#!/bin/sh\ntouch '%1'\n"_s.arg(marker).toUtf8());
        // Closing flushes the script, so it is complete before anything tries to run it.
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeEntry(u"figma-linux.desktop"_s,
                   u"[Desktop Entry]\nType=Application\nName=Figma\nName[es]=Figma ES\nExec=%1\n"_s.arg(script));
        // Bears the very name that is looked up, so only NoDisplay sets it apart; picking it would
        // fail the id check below.
        writeEntry(u"figma-hidden.desktop"_s,
                   u"[Desktop Entry]\nType=Application\nName=Figma\nNoDisplay=true\n"
                   u"Exec=/bin/false\n"_s);
        // Starts with the wanted name, so a prefix match would accept it where an exact one does
        // not.
        writeEntry(u"figmaplus.desktop"_s, u"[Desktop Entry]\nType=Application\nName=Figma Plus\nExec=/bin/false\n"_s);

        QVERIFY(!DesktopApplication::named(u"Sketchy"_s));
        const std::optional<DesktopApplication> figma = DesktopApplication::named(u"Figma"_s);
        QVERIFY(figma);
        QCOMPARE(figma->id(), u"figma-linux.desktop"_s);
        QVERIFY(figma->launch());
        // launch() reports that the program was started, not that it has finished, so the marker
        // is waited for.
        QTRY_VERIFY(QFile::exists(marker));
    }
};

TAVORN_TEST_MAIN(DesktopTest)

#include "tst_desktop_dbus.moc"
