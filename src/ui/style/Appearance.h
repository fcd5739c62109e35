#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class UserDefaults;

// The user's choice of dark or light, stored under "appearance". Every
// colour pair of the theme resolves against the current one.
class Appearance final
{
public:
    enum Value { dark, light };

    constexpr Appearance() = default;
    constexpr Appearance(Value value) : m_value(value) { }
    constexpr operator Value() const { return m_value; }

    static QString key() { return u"appearance"_s; }
    static const QList<Appearance> &allCases();
    // Exact stored values only ("Dark" gives nothing).
    static std::optional<Appearance> fromRawValue(QStringView text);
    // The stored appearance, read afresh on every call; missing or unknown is
    // dark.
    static Appearance current();
    static Appearance current(const UserDefaults &defaults);

    QString rawValue() const;
    QString title() const;

    friend constexpr bool operator==(Appearance a, Appearance b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(Appearance a, Value b) { return a.m_value == b; }

private:
    Value m_value = dark;
};

} // namespace tavorn
