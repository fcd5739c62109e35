#pragma once

#include "platform/RawEnum.h"

#include <QList>
#include <QString>

namespace tavorn {

using namespace Qt::StringLiterals;

class UserDefaults;

namespace TextSizeCases {
enum Value { normal, large, extraLarge };
} // namespace TextSizeCases

// The user's text size, stored under "textSize"; every font size of the
// application is scaled by it (Theme::s).
class TextSize final : public RawEnum<TextSize, TextSizeCases::Value>
{
public:
    using enum TextSizeCases::Value;
    static constexpr RawCase<Value> cases[] = {{normal, u"normal"}, {large, u"large"}, {extraLarge, u"extraLarge"}};

    constexpr TextSize() : RawEnum(large) { }
    using RawEnum::RawEnum;

    static QString key() { return u"textSize"_s; }
    // The stored size, read afresh on every call; missing or unknown is large.
    static TextSize current();
    static TextSize current(const UserDefaults &defaults);

    QString title() const;
    double scale() const;
};

} // namespace tavorn
