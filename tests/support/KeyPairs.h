#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// A key pair made by the real openssl program, as a maker's service would
// hand one out: the private key as PKCS#8 PEM ("BEGIN PRIVATE KEY"), the
// public half as "BEGIN PUBLIC KEY" PEM.
struct KeyPair
{
    QByteArray privatePem;
    QByteArray publicPem;

    // "EC" (P-256, an App Store Connect .p8) or "RSA" (2048 bits, a Google
    // service account's key).
    static KeyPair make(const QString &algorithm)
    {
        QTemporaryDir dir;
        const QString key = dir.filePath(u"key.pem"_s);
        QStringList generate{u"genpkey"_s, u"-algorithm"_s, algorithm, u"-out"_s, key};
        generate += algorithm == u"EC"_s ? QStringList{u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s}
                                         : QStringList{u"-pkeyopt"_s, u"rsa_keygen_bits:2048"_s};
        if (QProcess::execute(u"openssl"_s, generate) != 0)
            qFatal("openssl genpkey failed");
        QProcess pub;
        pub.start(u"openssl"_s, {u"pkey"_s, u"-in"_s, key, u"-pubout"_s});
        if (!pub.waitForFinished() || pub.exitCode() != 0)
            qFatal("openssl pkey failed");
        QFile file(key);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the key");
        return {file.readAll(), pub.readAllStandardOutput()};
    }
};

} // namespace tavorn::test
