#pragma once

#include "webengine/WebEngineSetup.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace tavorn::test {

// Every test process gets its own home for settings, data and caches, so
// tests running side by side never share a file.
inline void isolateProcess(QTemporaryDir &home)
{
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Offscreen, Qt would still reach whatever X server DISPLAY names
    // (another test's Xvfb, the desktop's): it draws its OpenGL through GLX
    // there, and without a session bus libdbus starts one through that
    // display. Both keep blocks they never free, so the leak checker's
    // verdict would depend on which displays happen to be up. This process
    // and the programs it starts stay off every display.
    if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) {
        qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
        qunsetenv("DISPLAY");
    }
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Where tests write the pictures a person can look at.
QString outputDir();

// Work a test started may still be waiting on a program it ran (git, a
// shell, claude) when the test ends. Lets those programs end, for a few
// seconds at most, so the code awaiting them runs to its end instead of
// being left suspended at exit (which the leak checker reports).
void letChildProcessesEnd();

} // namespace tavorn::test

// Like QTEST_MAIN, with an isolated home and a QApplication (widgets work
// offscreen, and so do web views).
#define TAVORN_TEST_MAIN(TestClass) TAVORN_TEST_MAIN_WITH_CHILD(TestClass, nullptr)

// The same, for a test that starts its own program as a process to kill:
// with TAVORN_TEST_CHILD set, the program runs `childMain` (an int() run once
// the application exists) in place of the tests and returns its result.
#define TAVORN_TEST_MAIN_WITH_CHILD(TestClass, childMain)                                        \
    int main(int argc, char *argv[])                                                             \
    {                                                                                            \
        QTemporaryDir home;                                                                      \
        tavorn::test::isolateProcess(home);                                                      \
        tavorn::WebEngineSetup::beforeApplication();                                             \
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                  \
        QApplication app(argc, argv);                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                 \
        if (int (*child)() = childMain; child && qEnvironmentVariableIsSet("TAVORN_TEST_CHILD")) \
            return child();                                                                      \
        TestClass tc;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        const int failures = QTest::qExec(&tc, argc, argv);                                      \
        tavorn::test::letChildProcessesEnd();                                                    \
        return failures;                                                                         \
    }
