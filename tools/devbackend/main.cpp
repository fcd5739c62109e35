// tavorn-backend: the local Tavorn backend as a program.
//   tavorn-backend --port N --data DIR [--anon-key K]
#include "DevBackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavorn-backend"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Backend local de Tavorn, solo en 127.0.0.1."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Puerto (0 elige uno libre)."_s, u"N"_s, u"0"_s);
    const QCommandLineOption dataOption(u"data"_s, u"Carpeta de los datos."_s, u"DIR"_s);
    const QCommandLineOption keyOption(u"anon-key"_s, u"Clave pública; sin ella se crea una al azar."_s, u"K"_s);
    parser.addOptions({portOption, dataOption, keyOption});
    // process() ends the program itself for --help and for unknown options, so nothing below runs
    // in those cases.
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The range check protects the quint16 cast further down: 65536 would wrap to 0 and quietly
    // ask for any free port. Text and negative numbers are caught by portOk.
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "tavorn-backend: el puerto no es válido\n");
        return 2;
    }
    if (parser.value(dataOption).isEmpty()) {
        std::fprintf(stderr, "tavorn-backend: falta --data DIR\n");
        return 2;
    }

    tavorn::devbackend::DevBackendOptions options;
    options.dataDir = parser.value(dataOption);
    options.anonKey = parser.value(keyOption);
    // Must be read before options is moved into the backend. It decides whether the key is
    // printed, which is needed only when the caller did not supply it.
    const bool generatedKey = options.anonKey.isEmpty();
    tavorn::devbackend::DevBackend backend(std::move(options));
    backend.setRequestLogCapacity(1000);
    if (!backend.start(quint16(port))) {
        std::fprintf(stderr, "tavorn-backend: no se pudo escuchar en el puerto %u\n", port);
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(backend.baseUrl().toString()));
    if (generatedKey)
        std::printf("anon key: %s\n", qPrintable(backend.anonKey()));
    std::printf("outbox: %s\n", qPrintable(backend.outboxFile()));
    // stdout is normally block buffered when it goes to a pipe, so without the flush a parent
    // process could wait for these lines while exec() keeps running.
    std::fflush(stdout);
    return app.exec();
}
