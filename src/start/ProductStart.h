#pragma once

#include "platform/RawEnum.h"

namespace tavorn {

namespace ProductStartCases {
enum Value { existing, idea, blank };
} // namespace ProductStartCases

// How a new product starts: documented from code that exists, worked out
// from an idea with the product manager, or written by hand.
class ProductStart final : public RawEnum<ProductStart, ProductStartCases::Value>
{
public:
    using enum ProductStartCases::Value;
    static constexpr RawCase<Value> cases[] = {{existing, u"existing"}, {idea, u"idea"}, {blank, u"blank"}};

    using RawEnum::RawEnum;
};

} // namespace tavorn
