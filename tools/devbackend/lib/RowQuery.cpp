/*
 * Parses the name and value pairs of a request's query into a RowQuery. Names with a fixed meaning
 * go to the helper for their form, and any other name is taken as a column to filter on. Only
 * syntax is judged: columns are not looked up and operands stay text, since no table is at hand. A
 * repeated limit or offset replaces the earlier one, whereas order terms and filters add up.
 */
#include "RowQuery.h"

#include "ApiFailure.h"

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

[[noreturn]] void unreadable(const QString &what, const QString &text)
{
    throw ApiFailure(postgrestError(400, u"PGRST100"_s, u"\"failed to parse %1 (%2)\""_s.arg(what, text.left(120))));
}

// Empty parts are dropped, so "a,,b," gives a and b, and an empty text gives no parts at all.
QStringList splitList(const QString &text)
{
    QStringList parts;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts;
}

RowOrder parseOrderTerm(const QString &term)
{
    // split() gives at least one piece even for empty text, so takeFirst() has something to take.
    // "price.desc.nullslast" leaves desc and nullslast as modifiers; of two that contradict, the
    // later wins.
    QStringList pieces = term.split(QLatin1Char('.'));
    RowOrder order;
    order.column = pieces.takeFirst().trimmed();
    if (order.column.isEmpty())
        unreadable(u"order"_s, term);
    for (const QString &modifier : pieces) {
        if (modifier == QLatin1String("asc"))
            order.descending = false;
        else if (modifier == QLatin1String("desc"))
            order.descending = true;
        else if (modifier == QLatin1String("nullsfirst"))
            order.nullsFirst = true;
        else if (modifier == QLatin1String("nullslast"))
            order.nullsFirst = false;
        else
            unreadable(u"order"_s, term);
    }
    return order;
}

// Zero is accepted, a negative count is not. RowStore::select uses -1 for "no limit", so a
// negative limit let through here would lift the limit.
qint64 parseCount(const QString &name, const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        unreadable(name, text);
    return value;
}

} // namespace

// Returns nullopt for malformed text but an empty list for "()", and callers must tell the two
// apart: the first is an error, the second a filter that matches nothing.
std::optional<QStringList> parseInList(const QString &text)
{
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QString inner = text.mid(1, text.size() - 2);
    QStringList values;
    if (inner.isEmpty())
        return values;
    QString current;
    bool quoted = false;
    // Remembers until the next comma that the member had quotes, because spaces inside quotes
    // count: (" a ", b ) gives " a " with its spaces and a trimmed b.
    bool wasQuoted = false;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (quoted) {
            // A backslash inside quotes takes the next character literally, so "a\"b" gives a"b
            // without closing the quotes.
            if (c == QLatin1Char('\\') && i + 1 < inner.size())
                current.append(inner.at(++i));
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current.append(c);
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            values.append(wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current.append(c);
        }
    }
    // With a quote left open, later commas were read as part of the value, so the list is refused.
    if (quoted)
        return std::nullopt;
    // The last member has no comma after it and is added here; "(a,)" therefore gives a and an
    // empty member.
    values.append(wasQuoted ? current : current.trimmed());
    return values;
}

RowQuery RowQuery::parse(const QList<QueryItem> &items)
{
    RowQuery query;
    for (const QueryItem &item : items) {
        if (item.name == QLatin1String("select")) {
            const QStringList columns = splitList(item.value);
            // A lone * or an empty list leaves select unset, which stands for every readable
            // column. A * among other names is kept as a column name.
            if (!(columns.size() == 1 && columns.first() == QLatin1String("*")) && !columns.isEmpty())
                query.select = columns;
        } else if (item.name == QLatin1String("order")) {
            for (const QString &term : splitList(item.value))
                query.order.append(parseOrderTerm(term));
        } else if (item.name == QLatin1String("limit")) {
            query.limit = parseCount(item.name, item.value);
        } else if (item.name == QLatin1String("offset")) {
            query.offset = parseCount(item.name, item.value);
        } else if (item.name == QLatin1String("columns") || item.name == QLatin1String("on_conflict")) {
            // These two are skipped by name; otherwise they would be read as filters and refused.
            continue;
        } else {
            RowFilter filter;
            filter.column = item.name;
            // Only the first dot separates the operator, so eq.1.5 compares with 1.5. Without a
            // dot the operator is empty and the filter is refused.
            const qsizetype dot = item.value.indexOf(QLatin1Char('.'));
            const QString op = dot < 0 ? QString() : item.value.left(dot);
            const QString operand = dot < 0 ? QString() : item.value.mid(dot + 1);
            if (op == QLatin1String("eq") || op == QLatin1String("neq")) {
                filter.op = op == QLatin1String("eq") ? RowFilter::Op::Eq : RowFilter::Op::Neq;
                filter.values = QStringList{operand};
            } else if (op == QLatin1String("gt")) {
                filter.op = RowFilter::Op::Gt;
                filter.values = QStringList{operand};
            } else if (op == QLatin1String("in")) {
                const auto values = parseInList(operand);
                if (!values)
                    unreadable(u"filter"_s, item.value);
                filter.op = RowFilter::Op::In;
                filter.values = *values;
            } else {
                unreadable(u"filter"_s, item.name + QLatin1Char('=') + item.value);
            }
            query.filters.append(filter);
        }
    }
    return query;
}

} // namespace tavorn::devbackend
