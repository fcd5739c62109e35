/*
 * Holds the text rules that turn release and pull request data into page ids, names and sections.
 * Each function works from its arguments alone, so equal input gives equal output, which is what
 * lets an id be computed again instead of looked up. The product and repository ids both go
 * through the text form of stableID(). section() and isMaintenance() judge maintenance separately,
 * by different signs, and cleanTitle() only rewords a title without classifying it.
 */
#include "github/ReleaseText.h"

#include "github/GitHubRecords.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn::ReleaseText {

namespace {

bool startsWithAny(const QString &text, std::initializer_list<QStringView> prefixes)
{
    for (const QStringView prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

// Line breaks and other white space do not count, so trimBlanks() leaves them in place.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString capitalized(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two QChars; upper-casing half of the pair would
    // leave it unchanged.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

QUuid stableID(const QString &idText)
{
    QByteArray bytes = QCryptographicHash::hash(idText.toUtf8(), QCryptographicHash::Sha256).left(16);
    // Only the high four bits change: 0xA7 becomes 0x57. The next line does the same with the top
    // two bits, so 0xFF becomes 0xBF.
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x50);
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes);
}

// The prefix, the separators and the lower case are all part of the hashed text; changing any of
// them gives every release another id.
QUuid stableID(const QUuid &productID, qint64 releaseID)
{
    return stableID(u"github-release:"_s + productID.toString(QUuid::WithoutBraces).toLower() + u':'
                    + QString::number(releaseID));
}

QUuid overviewID(const QUuid &productID, const QString &repo)
{
    return stableID(u"github-overview:"_s + productID.toString(QUuid::WithoutBraces).toLower() + u':' + repo.toLower());
}

QString versionName(const QString &tag)
{
    const QString trimmed = trimBlanks(tag);
    // The "v" goes only before a digit, so "version-2" and a lone "v" stay whole.
    if (trimmed.size() >= 2 && (trimmed.at(0) == u'v' || trimmed.at(0) == u'V') && trimmed.at(1).isDigit())
        return trimmed.mid(1);
    return trimmed;
}

// Judges the first line that is not empty, after removing list and emphasis marks, so "* chore:
// tidy" counts as maintenance.
bool isMaintenance(const QString &text)
{
    QString line;
    for (const QString &piece : text.split(u'\n')) {
        if (!piece.isEmpty()) {
            line = piece;
            break;
        }
    }
    qsizetype start = 0;
    qsizetype end = line.size();
    const auto trimmable = [](QChar c) { return c == u'*' || c == u'-' || c == u' '; };
    while (start < end && trimmable(line.at(start)))
        ++start;
    while (end > start && trimmable(line.at(end - 1)))
        --end;
    const QString lower = line.mid(start, end - start).toLower();
    // The bots' names count anywhere in the line, the other words only at its start.
    return lower.contains(u"dependabot"_s) || lower.contains(u"renovate"_s) || lower.startsWith(u"bump "_s)
        || startsWithAny(lower, {u"chore", u"ci:", u"ci(", u"build", u"test", u"docs", u"deps"});
}

QSet<qint64> pullNumbers(const QString &text)
{
    static const QRegularExpression expressions[]
        = {QRegularExpression(u"\\(#(\\d+)\\)"_s), QRegularExpression(u"Merge pull request #(\\d+)"_s),
           QRegularExpression(u"/pull/(\\d+)"_s)};
    // A set, so a pull request cited in two of the forms counts once.
    QSet<qint64> numbers;
    for (const QRegularExpression &expression : expressions) {
        for (const QRegularExpressionMatch &match : expression.globalMatch(text)) {
            bool fits = false;
            const qint64 number = match.captured(1).toLongLong(&fits);
            // A run of digits too long for 64 bits is skipped instead of being stored as 0.
            if (fits)
                numbers.insert(number);
        }
    }
    return numbers;
}

QStringList codes(const QString &text)
{
    // The digit in the last lookahead stops the match from backing off: "S-12b" gives nothing, not
    // "S-1". The lookbehind likewise refuses "AS-12", while "s-012" gives "S-012".
    static const QRegularExpression expression(u"(?<![A-Za-z0-9])([SDGsdg])-(\\d+)(?![0-9A-Za-z])"_s);
    QStringList found;
    for (const QRegularExpressionMatch &match : expression.globalMatch(text))
        found.append(match.captured(1).toUpper() + u'-' + match.captured(2));
    return found;
}

// The order of the tests decides. Maintenance goes out first, then fixes win over features, so
// "feat: new login" with the label "bugfix" lands in "Correcciones". What matches nothing, such as
// "perf: faster start", is an improvement.
std::optional<QString> section(const GitHubPull &pull, bool linked)
{
    const QString title = pull.title.toLower();
    QStringList labels;
    for (const QString &label : pull.labels)
        labels.append(label.toLower());
    const auto someLabel = [&](std::initializer_list<QStringView> words) {
        for (const QString &label : std::as_const(labels)) {
            for (const QStringView word : words) {
                // Part of a label is enough: "type: bug" counts as "bug".
                if (label.contains(word))
                    return true;
            }
        }
        return false;
    };
    if (pull.headRef.startsWith(u"dependabot/"_s) || pull.headRef.startsWith(u"renovate/"_s))
        return std::nullopt;
    if (startsWithAny(title, {u"chore", u"ci", u"build", u"test", u"docs", u"deps"}))
        return std::nullopt;
    if (someLabel({u"bug", u"fix"}) || startsWithAny(title, {u"fix", u"hotfix"}))
        return sections.at(2);
    if (linked || someLabel({u"feature", u"enhancement"}) || title.startsWith(u"feat"_s))
        return sections.at(0);
    return sections.at(1);
}

QString cleanTitle(const QString &title)
{
    static const QRegularExpression type(
        u"^(feat|fix|hotfix|perf|refactor|style|chore|docs|ci|build|test|revert)(\\([^)]*\\))?!?:\\s*"_s);
    static const QRegularExpression reference(u"\\s*\\(#\\d+\\)$"_s);
    QString clean = title;
    clean.remove(type);
    clean.remove(reference);
    clean = trimBlanks(clean);
    // "feat: (#42)" loses both its parts and would leave nothing, so the title is returned
    // untouched.
    if (clean.isEmpty())
        return title;
    return capitalized(clean);
}

} // namespace tavorn::ReleaseText
