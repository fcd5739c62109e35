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
#include <QScopeGuard>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// sendMagicLink() and oauthURL() share this one item, so starting either one replaces the verifier
// of the other.
const QString verifierAccount = u"pkce-verifier"_s;
const QString callbackAddress = u"tavorn://auth-callback"_s;

QString base64Url(const QByteArray &bytes)
{
    // This alphabet uses "-" and "_" in place of "+" and "/", so the text can stand in a query
    // without further encoding.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

struct CallbackItem
{
    QString name;
    // Empty for an item without "=", and an empty string for one that ends in it: "code" and
    // "code=" differ here, though completeSignIn() refuses both.
    std::optional<QString> value;
};

// The query's items, then the fragment's read as a query. Each is split on
// "&" and "=" before percent-decoding, so an encoded "&" stays inside its
// value; a "+" stays a "+".
QList<CallbackItem> callbackItems(const QUrl &url)
{
    QList<CallbackItem> items;
    // For "?code=a%26b#error_description=x+y" the list is code with "a&b", then error_description
    // with "x+y".
    for (const QString &part : {url.query(QUrl::FullyEncoded), url.fragment(QUrl::FullyEncoded)}) {
        for (const QString &item : part.split(u'&', Qt::SkipEmptyParts)) {
            // Only the first "=" separates, so "a=b=c" is the name "a" with the value "b=c".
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

// The first match wins, so an item in the query hides one of the same name in the fragment. The
// pointer leads into the list and is good only while that list lives unchanged.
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
    // decode() returns a lazy result, and the conversion to QString is what runs it. With `auto`
    // here, hasError() would be asked before anything was decoded. The stateless flag makes a
    // sequence cut off at the end count as an error.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString SupabaseClient::randomVerifier()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // Fills whole 32-bit words, 32 / 4 = 8 of them, so the size of the array must stay a multiple
    // of 4. system() draws on the operating system's secure generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return base64Url(bytes);
}

QString SupabaseClient::codeChallenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString SupabaseClient::redirectURL()
{
    // Worked out at the first call and kept until the program ends; later changes of the
    // configuration are not seen.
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
    // Removes every trailing slash, so that "site", "site/" and "site//" all give "site/entrar".
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + u"/entrar"_s;
}

QString SupabaseClient::newStoredVerifier()
{
    const QString verifier = randomVerifier();
    m_keychain.save(verifier.toUtf8(), verifierAccount);
    return verifier;
}

QCoro::Task<void> SupabaseClient::sendMagicLink(QString email)
{
    // The verifier is stored before the request goes out, so it is there whenever the link is
    // opened, even after a restart. No attempt begins here: asking for a mail abandons neither a
    // sign-in nor a refresh that is running.
    const QString challenge = codeChallenge(newStoredVerifier());
    const QUrl url = authURL(u"otp"_s, {{u"redirect_to"_s, redirectURL()}});
    const QJsonObject body{
        {u"email"_s, email},
        {u"create_user"_s, true},
        {u"code_challenge"_s, challenge},
        {u"code_challenge_method"_s, u"s256"_s},
    };
    co_await sendJson(url, "POST", body, false);
}

QCoro::Task<void> SupabaseClient::verifyEmailCode(QString email, QString code)
{
    QPointer self(this);
    const QJsonObject body{{u"type"_s, u"email"_s}, {u"email"_s, email}, {u"token"_s, code}};
    // Taken before the wait, so that anything that begins or ends a session while the answer is on
    // its way makes this number out of date.
    const quint64 attempt = beginSignIn();
    const QByteArray answer = co_await sendJson(authURL(u"verify"_s), "POST", body, false);
    if (!self)
        throw NetworkError(NetworkError::Code::cancelled);
    // The request carries no verifier, yet `true` removes the stored one: after this sign-in, a
    // link that relied on it can no longer be completed here.
    storeSignIn(attempt, answer, true);
}

QCoro::Task<void> SupabaseClient::completeSignIn(QUrl callback)
{
    QPointer self(this);
    const QList<CallbackItem> items = callbackItems(callback);

    // Looked at before the code, so a callback that carries both counts as a failure. An empty
    // description is passed over.
    if (const CallbackItem *error = firstNamed(items, u"error_description"_s);
        error && error->value && !error->value->isEmpty()) {
        // callbackItems() leaves "+" alone, but in this text it stands for a space.
        const QString text = QString(*error->value).replace(u'+', u' ');
        if (text.startsWith(u"Unable to exchange external code"))
            throw SupabaseError::http(
                400, u"oauth_exchange"_s,
                u"No se pudo terminar de entrar con el proveedor. Inténtalo otra vez en un momento."_s);
        throw SupabaseError::http(400, std::nullopt, text);
    }

    const CallbackItem *code = firstNamed(items, u"code"_s);
    if (!code || !code->value || code->value->isEmpty())
        throw SupabaseError::http(400, std::nullopt, u"El enlace no es válido."_s);

    // Only read here, and removed in storeSignIn(). If the exchange fails on the way, the verifier
    // is still there for another try.
    const std::optional<QByteArray> stored = m_keychain.load(verifierAccount);
    const std::optional<QString> verifier = stored ? utf8Text(*stored) : std::nullopt;
    if (!verifier || verifier->isEmpty())
        throw SupabaseError::http(400, std::nullopt, u"Pide el enlace desde esta app y ábrelo en este ordenador."_s);

    // Must come before beginSignIn(). If the first opening holds attempt 5, a second would move
    // the epoch to 6, and the answer to 5 would then be thrown away.
    if (m_exchangingCode == *code->value)
        throw SignInAbandoned();
    const QJsonObject body{{u"auth_code"_s, *code->value}, {u"code_verifier"_s, *verifier}};
    const QUrl url = authURL(u"token"_s, {{u"grant_type"_s, u"pkce"_s}});
    const quint64 attempt = beginSignIn();
    const QString exchanged = *code->value;
    m_exchangingCode = exchanged;
    // Runs on every way out, exceptions included; otherwise a failed exchange would block its own
    // link from then on. The comparison spares the code of a newer exchange that has taken the
    // field meanwhile.
    const auto exchangeEnded = qScopeGuard([&] {
        if (self && m_exchangingCode == exchanged)
            m_exchangingCode.reset();
    });
    const QByteArray answer = co_await sendJson(url, "POST", body, false);
    if (!self)
        throw NetworkError(NetworkError::Code::cancelled);
    storeSignIn(attempt, answer, true);
}

QCoro::Task<void> SupabaseClient::signInWithApple(QString idToken, QString nonce)
{
    QPointer self(this);
    const QJsonObject body{{u"provider"_s, u"apple"_s}, {u"id_token"_s, idToken}, {u"nonce"_s, nonce}};
    const QUrl url = authURL(u"token"_s, {{u"grant_type"_s, u"id_token"_s}});
    const quint64 attempt = beginSignIn();
    const QByteArray answer = co_await sendJson(url, "POST", body, false);
    if (!self)
        throw NetworkError(NetworkError::Code::cancelled);
    // `false` leaves the stored verifier alone, since this sign-in did not use it.
    storeSignIn(attempt, answer, false);
}

QCoro::Task<void> SupabaseClient::signIn(QString email, QString password)
{
    QPointer self(this);
    const QJsonObject body{{u"email"_s, email}, {u"password"_s, password}};
    const QUrl url = authURL(u"token"_s, {{u"grant_type"_s, u"password"_s}});
    bool wrongCredentials = false;
    const quint64 attempt = beginSignIn();
    try {
        const QByteArray answer = co_await sendJson(url, "POST", body, false);
        if (!self)
            throw NetworkError(NetworkError::Code::cancelled);
        storeSignIn(attempt, answer, false);
    } catch (const SupabaseError &error) {
        // Only this one refusal gets the friendlier text below; an answer without a code also
        // counts as different and is passed on. SignInAbandoned is no SupabaseError, so it goes
        // straight past this handler.
        if (!error.isHttp(400) || error.code() != u"invalid_credentials"_s)
            throw;
        wrongCredentials = true;
    }
    if (wrongCredentials)
        throw SupabaseError::http(400, u"invalid_credentials"_s, u"Correo o contraseña incorrectos."_s);
}

QCoro::Task<bool> SupabaseClient::signUp(QString email, QString password)
{
    QPointer self(this);
    const QJsonObject body{{u"email"_s, email}, {u"password"_s, password}};
    QByteArray answer;
    std::optional<QString> refusal;
    const quint64 attempt = beginSignIn();
    try {
        answer = co_await sendJson(authURL(u"signup"_s), "POST", body, false);
    } catch (const SupabaseError &error) {
        if (error.kind() != SupabaseError::Case::http || !error.code())
            throw;
        refusal = *error.code();
        // The known codes get a text of their own below, always with status 422 whatever the
        // backend sent, and keep their code. Anything else is passed on unchanged.
        if (refusal != u"user_already_exists" && refusal != u"email_exists" && refusal != u"weak_password")
            throw;
    }
    if (refusal == u"weak_password")
        throw SupabaseError::http(422, refusal, u"La contraseña es demasiado corta: usa al menos 8 caracteres."_s);
    if (refusal)
        throw SupabaseError::http(422, refusal,
                                  u"Ya hay una cuenta con ese correo. Entra con tu contraseña o con GitHub."_s);
    if (!self)
        throw NetworkError(NetworkError::Code::cancelled);

    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // The account was accepted but no session came with it, so nothing is stored and the present
    // session stays. An answer that is not JSON ends here too, because it gives a document that is
    // not an object.
    if (!document.isObject() || !document.object().contains(u"access_token"))
        co_return false;
    storeSignIn(attempt, answer, false);
    co_return true;
}

void SupabaseClient::storeSignIn(quint64 attempt, const QByteArray &tokenResponse, bool usedVerifier)
{
    // Equality is needed, not order: each new attempt, stored session or sign-out moves the epoch.
    // With attempt 5 and an epoch of 6, the answer is dropped before the keychain is touched, so a
    // newer attempt keeps its verifier.
    if (attempt != m_sessionEpoch)
        throw SignInAbandoned();
    // Removed before store() parses the answer: the backend has accepted the attempt, so the
    // verifier is spent even if the answer then does not read.
    if (usedVerifier)
        m_keychain.remove(verifierAccount);
    store(tokenResponse);
}

QUrl SupabaseClient::oauthURL(const QString &provider)
{
    // Every call makes and stores a new verifier, so only the address returned last can be
    // completed. Call this when the browser is about to open, not to prepare addresses in advance.
    const QString challenge = codeChallenge(newStoredVerifier());
    return authURL(u"authorize"_s,
                   {
                       {u"provider"_s, provider},
                       {u"redirect_to"_s, redirectURL()},
                       {u"code_challenge"_s, challenge},
                       {u"code_challenge_method"_s, u"s256"_s},
                   });
}

QCoro::Task<QSet<QString>> SupabaseClient::enabledProviders()
{
    QSet<QString> providers;
    try {
        // No member is used after this wait, so no QPointer is needed here.
        const QByteArray answer = co_await sendJson(authURL(u"settings"_s), "GET", std::nullopt, false);
        const QJsonObject external = Json::required<QJsonObject>(Json::parseObject(answer), u"external"_s);
        for (auto it = external.constBegin(); it != external.constEnd(); ++it) {
            // Accepts true and the number 1: {"github": true, "apple": 1, "email": false} gives
            // github and apple. Values of other types count as off.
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
            // The session stays in place until the answer comes, because this request needs its
            // token.
            co_await sendJson(authURL(u"logout"_s), "POST", std::nullopt, true);
        } catch (...) {
            // Signed out here whatever the backend says.
        }
        // Returns quietly where other calls throw, since signing out must not fail.
        if (!self)
            co_return;
    }
    // Reached without a session too: it still clears the keychain item and abandons a sign-in that
    // is waiting for its answer.
    forgetSession();
}

} // namespace tavorn
