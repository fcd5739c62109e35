#pragma once

#include "pm/PMAnalysis.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// The stored result of one analysis of a product, kept on this computer.
struct PMReport
{
    QUuid id;
    // The analysis's raw value; a text that names none is still kept.
    QString analysis;
    QDateTime date;
    QString summary;
    std::optional<QUuid> pageID;

    std::optional<PMAnalysis> kind() const { return PMAnalysis::fromRawValue(analysis); }

    // Keys are the field names, ids upper-case, the date in seconds since
    // 2001; no "pageID" key without a page. fromJson throws Json::DecodeError.
    QJsonObject toJson() const;
    [[nodiscard]] static PMReport fromJson(const QJsonObject &object);

    // A whole stored list; nothing when any part of it does not read.
    [[nodiscard]] static std::optional<QList<PMReport>> listFromData(const QByteArray &data);
    static QByteArray listToData(const QList<PMReport> &reports);

    friend bool operator==(const PMReport &, const PMReport &) = default;
};

size_t qHash(const PMReport &report, size_t seed = 0);

} // namespace tavorn
