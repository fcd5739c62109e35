/*
 * Decodes Supabase's JSON objects into records and derives their labels, dates and health from the
 * raw texts. Fields read with Json::required must be present for a record to exist; those read
 * with Json::optional may be missing, and the accessors then supply a fallback. The raw values
 * stay in the records, so a status or name the code does not know is still kept and labelled.
 */
#include "services/clients/SupabaseManagementRecords.h"

#include "platform/Json.h"
#include "platform/Text.h"

using namespace Qt::StringLiterals;

namespace tavorn {

SupabaseProject SupabaseProject::fromJson(const QJsonObject &object)
{
    return {Json::required<QString>(object, u"ref"_s), Json::required<QString>(object, u"name"_s),
            Json::optional<QString>(object, u"region"_s), Json::optional<QString>(object, u"status"_s)};
}

bool SupabaseProject::isPaused() const
{
    // A missing status equals none of these, so such a project counts as neither paused nor
    // active.
    return status == u"INACTIVE" || status == u"PAUSING" || status == u"PAUSED";
}

QString SupabaseProject::statusLabel() const
{
    if (!status)
        return u"Desconocido"_s;
    const QString &raw = *status;
    if (raw == u"ACTIVE_HEALTHY")
        return u"Activo"_s;
    if (raw == u"ACTIVE_UNHEALTHY")
        return u"Con problemas"_s;
    if (raw == u"INACTIVE" || raw == u"PAUSED")
        return u"En pausa"_s;
    if (raw == u"PAUSING")
        return u"Pausándose"_s;
    for (const QStringView starting : {u"COMING_UP", u"RESTORING", u"UPGRADING", u"RESTARTING", u"RESIZING"}) {
        if (raw == starting)
            return u"Arrancando"_s;
    }
    if (raw == u"INIT_FAILED" || raw == u"RESTORE_FAILED" || raw == u"PAUSE_FAILED")
        return u"Ha fallado"_s;
    // A status not listed above still gets a label, made from its raw text.
    return Text::capitalizedWords(raw);
}

SupabaseServiceHealth SupabaseServiceHealth::fromJson(const QJsonObject &object)
{
    return {Json::required<QString>(object, u"name"_s), Json::optional<QString>(object, u"status"_s),
            Json::optional<bool>(object, u"healthy"_s)};
}

bool SupabaseServiceHealth::ok() const
{
    // The status wins even against the flag: "COMING_UP" with healthy true is not ok. With neither
    // present the service counts as failing.
    if (status)
        return *status == u"ACTIVE_HEALTHY";
    return healthy.value_or(false);
}

QString SupabaseServiceHealth::label() const
{
    if (name == u"auth")
        return u"Auth"_s;
    if (name == u"db")
        return u"Base de datos"_s;
    if (name == u"rest")
        return u"API"_s;
    if (name == u"storage")
        return u"Storage"_s;
    if (name == u"realtime")
        return u"Realtime"_s;
    return name;
}

SupabaseMigration SupabaseMigration::fromJson(const QJsonObject &object)
{
    return {Json::required<QString>(object, u"version"_s), Json::optional<QString>(object, u"name"_s)};
}

std::optional<QDateTime> SupabaseMigration::date() const
{
    // Needs all 14 digits of date and time; characters after them are ignored. "20240501123000"
    // gives 1 May 2024, 12:30:00 UTC.
    if (version.size() < 14)
        return std::nullopt;
    // Read as UTC from the start: as local time, a moment of a summer-time
    // gap would not exist.
    const QDate day = QDate::fromString(version.left(8), u"yyyyMMdd"_s);
    const QTime time = QTime::fromString(version.mid(8, 6), u"HHmmss"_s);
    // Fourteen characters need not be a date: month 13 or hour 25 ends here without one.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, Qt::UTC);
}

QString SupabaseMigration::title() const
{
    if (!name)
        return version;
    // Works on a copy, so the stored name keeps its underscores: "add_user_table" reads as "add
    // user table".
    return QString(*name).replace(u'_', u' ');
}

SupabaseLint SupabaseLint::fromJson(const QJsonObject &object)
{
    return {Json::required<QString>(object, u"name"_s), Json::required<QString>(object, u"title"_s),
            Json::required<QString>(object, u"level"_s), Json::optional<QString>(object, u"detail"_s),
            Json::optional<QString>(object, u"remediation"_s)};
}

QString SupabaseLint::plainDetail() const
{
    return QString(detail.value_or(QString())).remove(u'`');
}

QList<SupabaseServiceHealth> SupabaseState::unhealthy() const
{
    // Also empty when no services were read, so an empty result does not prove that all of them
    // are well.
    QList<SupabaseServiceHealth> failing;
    for (const SupabaseServiceHealth &service : services) {
        if (!service.ok())
            failing.append(service);
    }
    return failing;
}

} // namespace tavorn
