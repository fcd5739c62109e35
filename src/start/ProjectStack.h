#pragma once

#include "platform/RawEnum.h"

#include <QString>

namespace tavorn {

namespace ProjectStackCases {
enum Value { expo, nextjs, swiftui };
}

// The technology a new code base starts with.
class ProjectStack final : public RawEnum<ProjectStack, ProjectStackCases::Value>
{
public:
    using enum ProjectStackCases::Value;
    using RawEnum::RawEnum;
    static constexpr RawCase<Value> cases[] = {{expo, u"expo"}, {nextjs, u"nextjs"}, {swiftui, u"swiftui"}};

    QString id() const { return rawValue(); }
    QString title() const;
    QString detail() const;
    // What the project-creation prompt asks Claude Code to make, after
    // "1. Crea ".
    QString setup() const;
};

// A stack with the sentence that says why it suits the product.
struct StackRecommendation
{
    ProjectStack stack = ProjectStack::nextjs;
    QString reason;

    friend bool operator==(const StackRecommendation &, const StackRecommendation &) = default;
};

} // namespace tavorn
