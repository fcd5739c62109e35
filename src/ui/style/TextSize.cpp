/*
 * Turns the stored text size into a title for display and a factor for font sizes. At large, a
 * 13-pixel font becomes 13 × 1.15 = 14.95, which Theme::s rounds to 15.
 */
#include "ui/style/TextSize.h"

#include "platform/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace tavorn {

TextSize TextSize::current()
{
    return current(UserDefaults::standard());
}

TextSize TextSize::current(const UserDefaults &defaults)
{
    const std::optional<QString> stored = defaults.string(key());
    if (!stored)
        return large;
    return fromRawValue(*stored).value_or(large);
}

QString TextSize::title() const
{
    switch (m_value) {
    case normal:
        return u"Normal"_s;
    case large:
        return u"Grande"_s;
    case extraLarge:
        return u"Muy grande"_s;
    }
    return {};
}

double TextSize::scale() const
{
    switch (m_value) {
    case normal:
        return 1.0;
    case large:
        return 1.15;
    case extraLarge:
        return 1.3;
    }
    // A value outside the three cases scales like large, the default size.
    return 1.15;
}

} // namespace tavorn
