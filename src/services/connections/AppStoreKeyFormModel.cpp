/*
 * Collects what the form needs for an App Store Connect key and makes one connection attempt from
 * it. The setters and chooseFile() fill the shared fields and emit changed(), and canConnect()
 * tests those same fields together with the base class's working state. connect() passes the three
 * values on between startAttempt() and endAttempt(), so an attempt is closed with its failure or
 * with none.
 */
#include "services/connections/AppStoreKeyFormModel.h"

#include "app/AppState.h"
#include "platform/SmallFile.h"
#include "services/connections/ConnectionsState.h"

#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A .p8 file is a few hundred bytes; anything far larger is not one.
constexpr qint64 largestKeyFile = 64 * 1024;

std::optional<QString> keyText(const QString &path)
{
    const std::optional<QByteArray> bytes = readSmallFile(path, largestKeyFile);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Naming QString here forces the decoding at once; the decoder returns a lazy object, and
    // hasError() tells nothing until that has been converted.
    const QString text = decoder(*bytes);
    if (decoder.hasError() || !text.contains(u"PRIVATE KEY"_s))
        return std::nullopt;
    return text;
}

} // namespace

AppStoreKeyFormModel::AppStoreKeyFormModel(AppState &state, QObject *parent) : ConnectFormModel(parent), m_state(state)
{ }

QUrl AppStoreKeyFormModel::keysURL()
{
    return QUrl(u"https://appstoreconnect.apple.com/access/integrations/api"_s);
}

void AppStoreKeyFormModel::setKeyID(const QString &keyID)
{
    // An equal value emits nothing, so a view that writes the text back on changed() does not
    // loop.
    if (keyID == m_keyID)
        return;
    m_keyID = keyID;
    Q_EMIT changed();
}

void AppStoreKeyFormModel::setIssuerID(const QString &issuerID)
{
    if (issuerID == m_issuerID)
        return;
    m_issuerID = issuerID;
    Q_EMIT changed();
}

void AppStoreKeyFormModel::chooseFile(const QString &path)
{
    const std::optional<QString> text = keyText(path);
    if (!text) {
        setError(u"Ese archivo no parece una clave .p8."_s);
        Q_EMIT changed();
        return;
    }
    setError(std::nullopt);
    m_file = path;
    m_privateKey = *text;
    // Only the last suffix is dropped: "AuthKey_AB12.p8" gives "AuthKey_AB12" and so the Key ID
    // "AB12". Under any other name the Key ID already entered stays.
    const QString name = QFileInfo(path).completeBaseName();
    const QString prefix = u"AuthKey_"_s;
    if (name.startsWith(prefix))
        m_keyID = name.mid(prefix.size());
    Q_EMIT changed();
}

bool AppStoreKeyFormModel::canConnect() const
{
    // An issuer of only spaces and tabs counts as missing, though the text is handed on untrimmed.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const bool hasIssuer = std::any_of(m_issuerID.begin(), m_issuerID.end(), [&](QChar c) { return !blank(c); });
    return !m_privateKey.isEmpty() && !m_keyID.isEmpty() && hasIssuer && !working();
}

QString AppStoreKeyFormModel::fileLabel() const
{
    return m_file ? QFileInfo(*m_file).fileName() : u"Elegir el archivo .p8…"_s;
}

QString AppStoreKeyFormModel::fileSymbol() const
{
    return m_file ? u"checkmark.seal.fill"_s : u"doc.badge.plus"_s;
}

QCoro::Task<void> AppStoreKeyFormModel::connect()
{
    // The model can be destroyed while the attempt is awaited; after that no member may be
    // touched.
    QPointer self(this);
    startAttempt();
    const std::optional<QString> failure
        = co_await failureOf(m_state.connections().connectAppStore(m_issuerID, m_keyID, m_privateKey));
    if (!self)
        co_return;
    // With the text gone canConnect() is false until a file is chosen again, while m_file stays
    // and the button still shows its name.
    if (!failure)
        m_privateKey.clear();
    endAttempt(failure);
}

} // namespace tavorn
