// The tavorn program. A start while Tavorn already runs (a link opened in
// the browser, a second launch) only hands its links, or a request to come
// to the front, to the running one and ends: it reads the configuration
// that names the build and makes no application object, window, font,
// store or web engine. Otherwise it loads the application
// (ApplicationMain.cpp) and runs it.
#include "backend/AppInstance.h"
#include "platform/SingleInstance.h"
#include "platform/XdgEnvironment.h"

#include <QLibrary>
#include <QStringList>

#include <cstdio>
#include <filesystem>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Beside the program in the build folder, in the library folder once
// installed.
QString applicationModulePath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = program.parent_path();
    std::filesystem::path module = folder / TAVORN_APPLICATION_MODULE;
    if (!std::filesystem::exists(module, error))
        module = folder / ".." / TAVORN_INSTALL_LIBDIR / TAVORN_APPLICATION_MODULE;
    return QString::fromStdString(module.string());
}

} // namespace

int main(int argc, char *argv[])
{
    tavorn::XdgEnvironment::ignoreRelativeBaseDirectories();
    const QStringList arguments = argumentsOf(argc, argv);
    if (tavorn::SingleInstance::handOver(tavorn::AppInstance::name(), tavorn::AppInstance::linksIn(arguments)))
        return 0;

    QLibrary application(applicationModulePath());
    using Main = int (*)(int *, char **);
    const auto run = reinterpret_cast<Main>(application.resolve("tavornApplicationMain"));
    if (!run) {
        std::fprintf(stderr, "Tavorn: no se ha podido cargar la aplicación: %s\n",
                     qPrintable(application.errorString()));
        return 1;
    }
    return run(&argc, argv);
}
