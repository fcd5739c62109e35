#pragma once

#include "model/Service.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// One page of the welcome: a title, a lead text, an icon and the points it
// lists.
struct WelcomeStep
{
    struct Row
    {
        QString title;
        QString text;
        QString symbol = u"circle"_s;
        // When present its own logo is shown instead of the symbol.
        std::optional<Service> service;
        bool operator==(const Row &) const = default;
    };

    QString title;
    QString text;
    QString symbol = u"sparkles"_s;
    // The application's own icon instead of the symbol.
    bool showsAppIcon = false;
    QList<Row> rows;

    bool operator==(const WelcomeStep &) const = default;

    // The four pages, in order.
    static const QList<WelcomeStep> &all();
    // The index of the page a welcome opens on, given the page number a test
    // build asked for (counted from 1, kept within the pages); the first
    // without one.
    static int initialIndex(std::optional<int> requested, int count);
};

} // namespace tavorn
