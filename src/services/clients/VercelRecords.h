#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tavorn {

// One project the Vercel account reaches: its own, or a team's.
struct VercelProject
{
    QString id;
    QString name;
    std::optional<QString> teamID;
    std::optional<QString> teamName;

    friend bool operator==(const VercelProject &, const VercelProject &) = default;
};

// One deployment of a project, as Vercel lists it.
struct VercelDeployment
{
    struct Meta
    {
        std::optional<QString> githubCommitMessage;
        std::optional<QString> githubCommitSha;
        std::optional<QString> githubCommitRef;

        friend bool operator==(const Meta &, const Meta &) = default;
    };

    QString uid;
    std::optional<QString> url;
    double created = 0; // milliseconds since 1970
    std::optional<QString> state;
    std::optional<QString> readyState;
    std::optional<QString> inspectorUrl;
    std::optional<Meta> meta;

    [[nodiscard]] static VercelDeployment fromJson(const QJsonObject &object);

    QDateTime date() const;
    // `state`, else `readyState`, upper-cased; empty without either.
    QString status() const;
    bool isReady() const { return status() == u"READY"; }
    bool failed() const { return status() == u"ERROR"; }
    bool building() const;
    // The commit message's first non-empty line, or "Despliegue".
    QString title() const;

    friend bool operator==(const VercelDeployment &, const VercelDeployment &) = default;
};

} // namespace tavorn
