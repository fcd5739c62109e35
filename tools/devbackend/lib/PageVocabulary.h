#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavorn::devbackend {

// The app's page kinds as the MCP tools speak them: raw value, the letter
// of the page code ("S-7"), the Spanish name and the statuses a page of the
// kind may take, in order, and the status of a new page.
struct PageKindWords
{
    QString kind;
    QChar prefix;
    QString label;
    QStringList statuses;
    QString initialStatus;
};

namespace PageVocabulary {

const QList<PageKindWords> &kinds();
const PageKindWords *kind(const QString &rawValue);
const PageKindWords *kindWithPrefix(QChar prefix); // either case
QStringList kindNames();
// Every status of every kind, each once.
QStringList allStatuses();
// "S-7"; empty without a number.
QString code(const QString &kind, const std::optional<qint64> &number);

} // namespace PageVocabulary

} // namespace tavorn::devbackend
