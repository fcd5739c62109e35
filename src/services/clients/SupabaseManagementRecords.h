#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// One project of the Supabase account (the product's own database, not
// Tavorn's backend).
struct SupabaseProject
{
    QString ref;
    QString name;
    std::optional<QString> region;
    std::optional<QString> status;

    [[nodiscard]] static SupabaseProject fromJson(const QJsonObject &object);
    bool isActive() const { return status == u"ACTIVE_HEALTHY"; }
    bool isPaused() const;
    QString statusLabel() const;

    friend bool operator==(const SupabaseProject &, const SupabaseProject &) = default;
};

struct SupabaseServiceHealth
{
    QString name;
    std::optional<QString> status;
    std::optional<bool> healthy;

    [[nodiscard]] static SupabaseServiceHealth fromJson(const QJsonObject &object);
    // The status when there is one, else the healthy flag.
    bool ok() const;
    QString label() const;

    friend bool operator==(const SupabaseServiceHealth &, const SupabaseServiceHealth &) = default;
};

struct SupabaseMigration
{
    QString version; // yyyyMMddHHmmss in UTC
    std::optional<QString> name;

    [[nodiscard]] static SupabaseMigration fromJson(const QJsonObject &object);
    std::optional<QDateTime> date() const;
    QString title() const;

    friend bool operator==(const SupabaseMigration &, const SupabaseMigration &) = default;
};

// One finding of the security advisor.
struct SupabaseLint
{
    QString name;
    QString title;
    QString level;
    std::optional<QString> detail;
    std::optional<QString> remediation;

    [[nodiscard]] static SupabaseLint fromJson(const QJsonObject &object);
    bool isError() const { return level == u"ERROR"; }
    // The detail without backticks.
    QString plainDetail() const;

    friend bool operator==(const SupabaseLint &, const SupabaseLint &) = default;
};

// One read of a project: the project, its services' health, the applied
// migrations (newest first) and the security findings (errors first, no
// INFO); a failed side read leaves its list empty.
struct SupabaseState
{
    SupabaseProject project;
    QList<SupabaseServiceHealth> services;
    QList<SupabaseMigration> migrations;
    QList<SupabaseLint> security;

    QList<SupabaseServiceHealth> unhealthy() const;
};

} // namespace tavorn
