#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class UserDefaults;

// The user's text size, stored under "textSize"; every font size of the
// application is scaled by it (Theme::s).
class TextSize final
{
public:
    enum Value { normal, large, extraLarge };

    constexpr TextSize() = default;
    constexpr TextSize(Value value) : m_value(value) { }
    constexpr operator Value() const { return m_value; }

    static QString key() { return u"textSize"_s; }
    static const QList<TextSize> &allCases();
    // Exact stored values only ("Large" gives nothing).
    static std::optional<TextSize> fromRawValue(QStringView text);
    // The stored size, read afresh on every call; missing or unknown is large.
    static TextSize current();
    static TextSize current(const UserDefaults &defaults);

    QString rawValue() const;
    QString title() const;
    double scale() const;

    friend constexpr bool operator==(TextSize a, TextSize b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(TextSize a, Value b) { return a.m_value == b; }

private:
    Value m_value = large;
};

} // namespace tavorn
