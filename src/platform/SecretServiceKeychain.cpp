/*
 * Stores, reads and clears binary secrets through libsecret's blocking calls. Each call passes the
 * same pair of attributes, the service given at construction and the account, both as UTF-8, so
 * load() and remove() match what save() stored. save() itself goes through remove() first. A
 * failure shows only as false or an empty optional, and in remove() not at all.
 */
#include "platform/SecretServiceKeychain.h"

#include <libsecret/secret.h>

namespace tavorn {

namespace {

// Items are matched by these two attributes only, whatever schema stored
// them, so an item written by another tool under the same service and
// account is found and replaced too.
const SecretSchema *schema()
{
    // The entry with a null name ends the attribute list. The name and value pairs passed in each
    // call must agree with the names and types given here.
    static const SecretSchema value = {
        "com.brintoralis.tavorn.Secret",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &value;
}

// GError and SecretValue owners, so every path frees what libsecret hands out.
struct ErrorSlot
{
    // Must start as null: GLib functions report an error only into an empty slot.
    GError *error = nullptr;
    ~ErrorSlot()
    {
        if (error)
            g_error_free(error);
    }
};

// Holds one reference, or null when the call gave no value. Not to be copied: two owners would
// release the same reference twice.
struct ValueOwner
{
    SecretValue *value;
    ~ValueOwner()
    {
        if (value)
            secret_value_unref(value);
    }
};

} // namespace

SecretServiceKeychain::SecretServiceKeychain(QString service) : m_service(std::move(service))
{ }

bool SecretServiceKeychain::save(const QByteArray &data, const QString &account)
{
    // Storing replaces only an item whose attributes are all equal. One from another tool may
    // carry a different schema name, and would stay as a second match if it were not cleared
    // first.
    remove(account);
    const QByteArray service = m_service.toUtf8();
    const QByteArray name = account.toUtf8();
    const QByteArray label = "Tavorn: " + name;
    ValueOwner value{secret_value_new(data.constData(), data.size(), "application/octet-stream")};
    ErrorSlot slot;
    const gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.value, nullptr, &slot.error, "service",
        service.constData(), "account", name.constData(), nullptr);
    return stored && !slot.error;
}

std::optional<QByteArray> SecretServiceKeychain::load(const QString &account)
{
    const QByteArray service = m_service.toUtf8();
    const QByteArray name = account.toUtf8();
    ErrorSlot slot;
    ValueOwner value{secret_password_lookup_binary_sync(schema(), nullptr, &slot.error, "service", service.constData(),
                                                        "account", name.constData(), nullptr)};
    // A missing item gives null without an error, so "not found" and "failed" both end here. An
    // item stored with no bytes gives an empty array instead.
    if (!value.value || slot.error)
        return std::nullopt;
    gsize length = 0;
    const gchar *bytes = secret_value_get(value.value, &length);
    // The bytes belong to the value, so they are copied before its owner releases it.
    return QByteArray(bytes, qsizetype(length));
}

void SecretServiceKeychain::remove(const QString &account)
{
    const QByteArray service = m_service.toUtf8();
    const QByteArray name = account.toUtf8();
    ErrorSlot slot;
    secret_password_clear_sync(schema(), nullptr, &slot.error, "service", service.constData(), "account",
                               name.constData(), nullptr);
}

} // namespace tavorn
