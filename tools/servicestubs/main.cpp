// tavorn-services: the outside services Tavorn calls, played on loopback.
//   tavorn-services --port N --data DIR
// Each service reads its script from DIR (the Anthropic API: anthropic.json,
// GitHub: github.json, Figma: figma.json);
// every request is appended to DIR/requests.jsonl, secrets left out.
#include "ServiceStubs.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavorn-services"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Servicios de fuera de Tavorn, de prueba, solo en 127.0.0.1."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Puerto (0 elige uno libre)."_s, u"N"_s, u"0"_s);
    const QCommandLineOption dataOption(u"data"_s, u"Carpeta de los guiones y del registro."_s, u"DIR"_s);
    parser.addOptions({portOption, dataOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "tavorn-services: el puerto no es válido\n");
        return 2;
    }
    const QString dataDir = parser.value(dataOption);
    if (dataDir.isEmpty() || !QDir().mkpath(dataDir)) {
        std::fprintf(stderr, "tavorn-services: falta --data DIR\n");
        return 2;
    }

    tavorn::servicestubs::ServiceStubs stubs;
    stubs.loadFrom(dataDir);
    // What the requests asked for: readable by its owner only.
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QFile log(QDir(dataDir).filePath(u"requests.jsonl"_s));
    if (!log.open(QIODevice::Append, ownerOnly) || !log.setPermissions(ownerOnly)) {
        std::fprintf(stderr, "tavorn-services: no se puede escribir %s\n", qPrintable(log.fileName()));
        return 1;
    }
    QObject::connect(&stubs, &tavorn::servicestubs::ServiceStubs::requestAnswered, &stubs,
                     [&log](const tavorn::servicestubs::StubRequest &request) {
                         log.write(QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact) + '\n');
                         log.flush();
                     });
    if (!stubs.start(quint16(port))) {
        std::fprintf(stderr, "tavorn-services: no se pudo escuchar en el puerto %u\n", port);
        return 1;
    }
    std::printf("listening on http://127.0.0.1:%u\n", unsigned(stubs.port()));
    std::printf("anthropic: %s\n", qPrintable(stubs.baseUrl(u"anthropic"_s).toString()));
    std::fflush(stdout);
    return app.exec();
}
