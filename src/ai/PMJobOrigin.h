#pragma once

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace tavorn {

// Where a job was asked for and how to ask for it again: the screen that
// asked shows its failure with "Reintentar", other screens leave it alone.
struct PMJobOrigin
{
    // The asking screen's key (home() or page()); empty when the job does
    // not belong to one screen.
    QString screen;
    // Asks for the same job again; empty when it cannot be repeated.
    std::function<void()> retry;
    // The product the job is for; the selected one when it begins if empty
    // (a flow that awaited something first names the product it started for).
    std::optional<QUuid> productID;

    static QString home(const QUuid &productID)
    {
        return QStringLiteral("home:") + productID.toString(QUuid::WithoutBraces);
    }
    static QString page(const QUuid &pageID) { return QStringLiteral("page:") + pageID.toString(QUuid::WithoutBraces); }
};

} // namespace tavorn
