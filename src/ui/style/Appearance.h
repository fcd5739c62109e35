#pragma once

#include "platform/RawEnum.h"

#include <QList>
#include <QString>

namespace tavorn {

using namespace Qt::StringLiterals;

class UserDefaults;

namespace AppearanceCases {
enum Value { dark, light };
} // namespace AppearanceCases

// The user's choice of dark or light, stored under "appearance". Every
// colour pair of the theme resolves against the current one.
class Appearance final : public RawEnum<Appearance, AppearanceCases::Value>
{
public:
    using enum AppearanceCases::Value;
    static constexpr RawCase<Value> cases[] = {{dark, u"dark"}, {light, u"light"}};

    constexpr Appearance() : RawEnum(dark) { }
    using RawEnum::RawEnum;

    static QString key() { return u"appearance"_s; }
    // The stored appearance, read afresh on every call; missing or unknown is
    // dark.
    static Appearance current();
    static Appearance current(const UserDefaults &defaults);

    QString title() const;
};

} // namespace tavorn
