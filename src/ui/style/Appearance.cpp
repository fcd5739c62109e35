/*
 * Turns the stored string into an appearance on each call without caching it, falling back to dark
 * both when nothing is stored and when the text matches no case.
 */
#include "ui/style/Appearance.h"

#include "platform/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace tavorn {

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

QString Appearance::title() const
{
    return m_value == dark ? u"Oscura"_s : u"Clara"_s;
}

} // namespace tavorn
