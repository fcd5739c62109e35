// tavorn-backend: the local Tavorn backend as a program.
//   tavorn-backend --port N --data DIR [--anon-key K]
#include "DevBackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavorn-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Backend local de Tavorn, solo en 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Puerto (0 elige uno libre)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Carpeta de los datos."), QStringLiteral("DIR"));
    const QCommandLineOption keyOption(QStringLiteral("anon-key"), QStringLiteral("Clave pública; sin ella se crea una al azar."),
                                       QStringLiteral("K"));
    parser.addOptions({portOption, dataOption, keyOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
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
    std::fflush(stdout);
    return app.exec();
}
