// A workshop of 2,000 messages on screen while a turn of Claude Code writes
// its reply: the main thread's CPU time per text event, everything included
// (reading the program's line, the reply growing, the record stored in the
// settings and written to disk, the conversation redrawn). The program is a
// script printing its lines 5 ms apart, so every event is handled and drawn
// on its own; a turn without text events is taken off, so the turn's own
// start and end (its token, its closing sync) do not count. Once with the
// screen shown, once without it.
#include "BlockingWait.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "support/Figures.h"
#include "ui/style/ThemeApplier.h"
#include "workshop/WorkshopState.h"
#include "workshop/WorkshopView.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using tavorn::bench::print;
using tavorn::bench::threadCpuMs;

namespace {

constexpr int messageCount = 2000;
constexpr int textEvents = 40;

void settle(int ms = 100)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A stand-in for Claude Code printing a session and `events` texts.
QString writeScript(const QString &folder, int events)
{
    const QString path = folder + u"/claude-%1"_s.arg(events);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the script");
    QByteArray script = "#!/bin/sh\n"
                        "echo '{\"type\":\"system\",\"subtype\":\"init\",\"session_id\":\"s-1\"}'\n";
    script += "i=0\nwhile [ $i -lt " + QByteArray::number(events)
        + " ]; do\n"
          "  echo '{\"type\":\"assistant\",\"message\":{\"role\":\"assistant\",\"content\":[{\"type\":\"text\","
          "\"text\":\"Sigo con la exportación: añado la cabecera y pruebo otra vez.\"}]},\"session_id\":\"s-1\"}'\n"
          "  i=$((i+1))\n  sleep 0.005\ndone\n"
          "echo '{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"Hecho.\"}'\n";
    file.write(script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

Workshop longWorkshop(const QUuid &specID, const QString &folder)
{
    Workshop workshop;
    workshop.specID = specID;
    workshop.folder = folder;
    workshop.branch = u"tavorn/s-7-exportar-a-csv"_s;
    workshop.base = u"HEAD"_s;
    workshop.sessionID = u"s-1"_s;
    for (int i = 0; i < messageCount; ++i)
        workshop.messages.append(Workshop::Message(
            i % 2 == 1,
            u"Mensaje %1: la exportación a CSV lleva la cabecera, las fechas en ISO y **un botón** en `Ajustes`; "
            "lo he probado con la tabla de pedidos y con una vacía."_s.arg(i)));
    return workshop;
}

// The main thread's CPU time of one turn run by `program`, to its end.
double turnMs(SessionFixture &f, const QUuid &specID, const QString &program)
{
    f.state->ai().setClaudeStatus(ClaudeCode::Status{program, u"2.1.0"_s, true, std::nullopt, std::nullopt});
    settle();
    const double start = threadCpuMs();
    f.state->workshop().sendToWorkshop(specID, u"Sigue"_s, true);
    if (const std::optional<BackgroundTask> task = f.state->workshop().workshopTask())
        blockingWait(task->task.join(), std::chrono::seconds(120));
    settle();
    return threadCpuMs() - start;
}

double perEventMs(SessionFixture &f, const QUuid &specID, const QString &none, const QString &many)
{
    const double without = turnMs(f, specID, none);
    const double with = turnMs(f, specID, many);
    return (with - without) / textEvents;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + u"/data"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + u"/cache"_s).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ThemeApplier theme;

    SessionFixture f;
    f.start();
    f.state->setSelectedProductID(f.product.id);
    const QUuid specID = QUuid::createUuid();
    const QString folder = home.path() + u"/worktree"_s;
    QDir().mkpath(folder);
    const QString none = writeScript(home.path(), 0);
    const QString many = writeScript(home.path(), textEvents);
    f.state->workshop().setWorkshops({{specID, longWorkshop(specID, folder)}});
    // The first turn makes the access token the later ones reuse.
    turnMs(f, specID, none);

    auto view = std::make_unique<WorkshopView>(*f.state, specID);
    view->resize(1400, 800);
    view->show();
    settle(300);
    print(u"workshop_text_event_main_thread"_s, perEventMs(f, specID, none, many), "ms");
    view.reset();
    settle();
    print(u"workshop_text_event_main_thread_no_screen"_s, perEventMs(f, specID, none, many), "ms");
    return 0;
}
