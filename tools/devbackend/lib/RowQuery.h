#pragma once

#include "HttpExchange.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavorn::devbackend {

// The part of the row service's query language the app sends:
// select=a,b  order=a.desc,b  limit=30  offset=10  and filters
// col=eq.v  col=neq.v  col=gt.v  col=in.(a,b,"c,d").
struct RowFilter
{
    enum class Op { Eq, Neq, Gt, In };
    QString column;
    Op op = Op::Eq;
    QStringList values; // one for eq, neq and gt
};

struct RowOrder
{
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst; // absent: last when ascending, first when descending
};

struct RowQuery
{
    std::optional<QStringList> select; // absent or "*": every readable column
    QList<RowFilter> filters;
    QList<RowOrder> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;

    // Throws ApiFailure (400, PGRST100) on text it cannot read.
    static RowQuery parse(const QList<QueryItem> &items);
};

// The members of an in-list: "(a,b,\"c,d\")" gives a, b and c,d.
std::optional<QStringList> parseInList(const QString &text);

} // namespace tavorn::devbackend
