/*
 * Keeps the board mode in the user defaults as its raw text, such as "sprint", so stored settings
 * do not depend on the order of the enum.
 */
#include "tasks/BoardMode.h"

#include "platform/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace tavorn {

const QString BoardMode::settingKey = u"boardMode"_s;

BoardMode BoardMode::stored(const UserDefaults &defaults)
{
    return fromRawValue(defaults.string(settingKey).value_or(QString())).value_or(phases);
}

void BoardMode::store(UserDefaults &defaults, BoardMode mode)
{
    defaults.setValue(settingKey, mode.rawValue());
}

} // namespace tavorn
