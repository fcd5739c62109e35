/*
 * Writes ids as text in either letter case and reads them back, checking the shape before Qt
 * parses because QUuid::fromString also takes braces.
 */
#include "platform/Uuid.h"

namespace tavorn::Uuid {

QString lower(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

QString upper(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parse(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Each dash follows its digit group: 8, then 8 + 1 + 4 = 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    const QUuid id = QUuid::fromString(text);
    // A null id is also Qt's failure result, so it passes only when spelled out in zeros.
    if (id.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return id;
}

} // namespace tavorn::Uuid
