#pragma once

#include "platform/RawEnum.h"

#include <QString>

namespace tavorn {

class UserDefaults;

namespace BoardModeCases {
enum Value { phases, sprint };
} // namespace BoardModeCases

// Which board the board screen shows: the specs by phase or the sprint's
// tasks. Kept in the setting "boardMode".
class BoardMode final : public RawEnum<BoardMode, BoardModeCases::Value>
{
public:
    using enum BoardModeCases::Value;
    static constexpr RawCase<Value> cases[] = {{phases, u"phases"}, {sprint, u"sprint"}};

    constexpr BoardMode() : RawEnum(phases) { }
    using RawEnum::RawEnum;

    static const QString settingKey;
    // The stored mode; phases when missing or unknown.
    static BoardMode stored(const UserDefaults &defaults);
    static void store(UserDefaults &defaults, BoardMode mode);
};

} // namespace tavorn
