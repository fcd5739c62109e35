#include "ui/style/Appearance.h"

#include "platform/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace tavorn {

const QList<Appearance> &Appearance::allCases()
{
    static const QList<Appearance> cases{dark, light};
    return cases;
}

std::optional<Appearance> Appearance::fromRawValue(QStringView text)
{
    for (Appearance appearance : allCases()) {
        if (appearance.rawValue() == text)
            return appearance;
    }
    return std::nullopt;
}

Appearance Appearance::current()
{
    return current(UserDefaults::standard());
}

Appearance Appearance::current(const UserDefaults &defaults)
{
    const std::optional<QString> stored = defaults.string(key());
    if (!stored)
        return dark;
    return fromRawValue(*stored).value_or(dark);
}

QString Appearance::rawValue() const
{
    return m_value == dark ? u"dark"_s : u"light"_s;
}

QString Appearance::title() const
{
    return m_value == dark ? u"Oscura"_s : u"Clara"_s;
}

} // namespace tavorn
