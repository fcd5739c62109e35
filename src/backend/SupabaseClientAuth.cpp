// The sign-in calls of SupabaseClient.
#include "backend/SupabaseClient.h"

#include "backend/SupabaseError.h"
#include "backend/TestBuild.h"
#include "platform/Json.h"
#include "platform/NetworkError.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace tavorn {

namespace {

const QString verifierAccount = u"pkce-verifier"_qs;
const QString callbackAddress = u"tavorn://auth-callback"_qs;

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

struct CallbackItem
{
    QString name;
    std::optional<QString> value;
};

// The query's items, then the fragment's read as a query. Each is split on
// "&" and "=" before percent-decoding, so an encoded "&" stays inside its
// value; a "+" stays a "+".
QList<CallbackItem> callbackItems(const QUrl &url)
{
    QList<CallbackItem> items;
    for (const QString &part : {url.query(QUrl::FullyEncoded), url.fragment(QUrl::FullyEncoded)}) {
        for (const QString &item : part.split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype equals = item.indexOf(u'=');
            const QString name = item.left(equals < 0 ? item.size() : equals);
            CallbackItem decoded{QUrl::fromPercentEncoding(name.toLatin1()), std::nullopt};
            if (equals >= 0)
                decoded.value = QUrl::fromPercentEncoding(item.mid(equals + 1).toLatin1());
            items.append(decoded);
        }
    }
    return items;
}

const CallbackItem *firstNamed(const QList<CallbackItem> &items, const QString &name)
{
    for (const CallbackItem &item : items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

std::optional<QString> utf8Text(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString SupabaseClient::randomVerifier()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return base64Url(bytes);
}

QString SupabaseClient::codeChallenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString SupabaseClient::redirectURL()
{
    static const QString address = redirectURL(TestBuild::isActive(), Configuration::main());
    return address;
}

QString SupabaseClient::redirectURL(bool testBuild, const Configuration &configuration)
{
    if (testBuild)
        return callbackAddress;
    QString site = configuration.string(Configuration::siteURLKey).value_or(QString());
    if (site.isEmpty())
        return callbackAddress;
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + u"/entrar"_qs;
}

QString SupabaseClient::newStoredVerifier()
{
    const QString verifier = randomVerifier();
    m_keychain.save(verifier.toUtf8(), verifierAccount);
    return verifier;
}

QCoro::Task<void> SupabaseClient::sendMagicLink(QString email)
{
    const QString challenge = codeChallenge(newStoredVerifier());
    const QUrl url = authURL(u"otp"_qs, {{u"redirect_to"_qs, redirectURL()}});
    const QJsonObject body{
        {u"email"_qs, email},
        {u"create_user"_qs, true},
        {u"code_challenge"_qs, challenge},
        {u"code_challenge_method"_qs, u"s256"_qs},
    };
    co_await sendJson(url, "POST", body, false);
}

QCoro::Task<void> SupabaseClient::verifyEmailCode(QString email, QString code)
{
    QPointer self(this);
    const QJsonObject body{{u"type"_qs, u"email"_qs}, {u"email"_qs, email}, {u"token"_qs, code}};
    const QByteArray answer = co_await sendJson(authURL(u"verify"_qs), "POST", body, false);
    if (!self)
        throw NetworkError(NetworkError::Code::cancelled);
    m_keychain.remove(verifierAccount);
    store(answer);
}

QCoro::Task<void> SupabaseClient::completeSignIn(QUrl callback)
{
    QPointer self(this);
    const QList<CallbackItem> items = callbackItems(callback);

    if (const CallbackItem *error = firstNamed(items, u"error_description"_qs);
        error && error->value && !error->value->isEmpty()) {
        const QString text = QString(*error->value).replace(u'+', u' ');
        if (text.startsWith(u"Unable to exchange external code"))
            throw SupabaseError::http(
                400, u"oauth_exchange"_qs,
                u"No se pudo terminar de entrar con el proveedor. Inténtalo otra vez en un momento."_qs);
        throw SupabaseError::http(400, std::nullopt, text);
    }

    const CallbackItem *code = firstNamed(items, u"code"_qs);
    if (!code || !code->value || code->value->isEmpty())
        throw SupabaseError::http(400, std::nullopt, u"El enlace no es válido."_qs);

    const std::optional<QByteArray> stored = m_keychain.load(verifierAccount);
    const std::optional<QString> verifier = stored ? utf8Text(*stored) : std::nullopt;
    if (!verifier || verifier->isEmpty())
        throw SupabaseError::http(400, std::nullopt, u"Pide el enlace desde esta app y ábrelo en este ordenador."_qs);

    const QJsonObject body{{u"auth_code"_qs, *code->value}, {u"code_verifier"_qs, *verifier}};
    const QUrl url = authURL(u"token"_qs, {{u"grant_type"_qs, u"pkce"_qs}});
    const QByteArray answer = co_await sendJson(url, "POST", body, false);
    if (!self)
        throw NetworkError(NetworkError::Code::cancelled);
    m_keychain.remove(verifierAccount);
    store(answer);
}

QCoro::Task<void> SupabaseClient::signInWithApple(QString idToken, QString nonce)
{
    QPointer self(this);
    const QJsonObject body{{u"provider"_qs, u"apple"_qs}, {u"id_token"_qs, idToken}, {u"nonce"_qs, nonce}};
    const QUrl url = authURL(u"token"_qs, {{u"grant_type"_qs, u"id_token"_qs}});
    const QByteArray answer = co_await sendJson(url, "POST", body, false);
    if (!self)
        throw NetworkError(NetworkError::Code::cancelled);
    store(answer);
}

QCoro::Task<void> SupabaseClient::signIn(QString email, QString password)
{
    QPointer self(this);
    const QJsonObject body{{u"email"_qs, email}, {u"password"_qs, password}};
    const QUrl url = authURL(u"token"_qs, {{u"grant_type"_qs, u"password"_qs}});
    bool wrongCredentials = false;
    try {
        const QByteArray answer = co_await sendJson(url, "POST", body, false);
        if (!self)
            throw NetworkError(NetworkError::Code::cancelled);
        store(answer);
    } catch (const SupabaseError &error) {
        if (!error.isHttp(400) || error.code() != u"invalid_credentials"_qs)
            throw;
        wrongCredentials = true;
    }
    if (wrongCredentials)
        throw SupabaseError::http(400, u"invalid_credentials"_qs, u"Correo o contraseña incorrectos."_qs);
}

QCoro::Task<bool> SupabaseClient::signUp(QString email, QString password)
{
    QPointer self(this);
    const QJsonObject body{{u"email"_qs, email}, {u"password"_qs, password}};
    QByteArray answer;
    std::optional<QString> refusal;
    try {
        answer = co_await sendJson(authURL(u"signup"_qs), "POST", body, false);
    } catch (const SupabaseError &error) {
        if (error.kind() != SupabaseError::Case::http || !error.code())
            throw;
        refusal = *error.code();
        if (refusal != u"user_already_exists" && refusal != u"email_exists" && refusal != u"weak_password")
            throw;
    }
    if (refusal == u"weak_password")
        throw SupabaseError::http(422, refusal, u"La contraseña es demasiado corta: usa al menos 8 caracteres."_qs);
    if (refusal)
        throw SupabaseError::http(422, refusal,
                                  u"Ya hay una cuenta con ese correo. Entra con tu contraseña o con GitHub."_qs);
    if (!self)
        throw NetworkError(NetworkError::Code::cancelled);

    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject() || !document.object().contains(u"access_token"))
        co_return false;
    store(answer);
    co_return true;
}

QUrl SupabaseClient::oauthURL(const QString &provider)
{
    const QString challenge = codeChallenge(newStoredVerifier());
    return authURL(u"authorize"_qs,
                   {
                       {u"provider"_qs, provider},
                       {u"redirect_to"_qs, redirectURL()},
                       {u"code_challenge"_qs, challenge},
                       {u"code_challenge_method"_qs, u"s256"_qs},
                   });
}

QCoro::Task<QSet<QString>> SupabaseClient::enabledProviders()
{
    QSet<QString> providers;
    try {
        const QByteArray answer = co_await sendJson(authURL(u"settings"_qs), "GET", std::nullopt, false);
        const QJsonObject external = Json::required<QJsonObject>(Json::parseObject(answer), u"external"_qs);
        for (auto it = external.constBegin(); it != external.constEnd(); ++it) {
            if ((it->isBool() && it->toBool()) || (it->isDouble() && it->toDouble() == 1.0))
                providers.insert(it.key());
        }
    } catch (...) {
        providers.clear();
    }
    co_return providers;
}

QCoro::Task<void> SupabaseClient::signOut()
{
    QPointer self(this);
    if (m_session) {
        try {
            co_await sendJson(authURL(u"logout"_qs), "POST", std::nullopt, true);
        } catch (...) {
            // Signed out here whatever the backend says.
        }
        if (!self)
            co_return;
    }
    forgetSession();
}

} // namespace tavorn
