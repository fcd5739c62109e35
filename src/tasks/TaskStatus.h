#pragma once

#include "platform/RawEnum.h"

#include <QString>

namespace tavorn {

namespace TaskStatusCases {
enum Value { todo, doing, review, done };
} // namespace TaskStatusCases

// Where a task stands; the order of the cases is the order of the sprint
// board's status columns. Stored as its raw string.
class TaskStatus final : public RawEnum<TaskStatus, TaskStatusCases::Value>
{
public:
    using enum TaskStatusCases::Value;
    static constexpr RawCase<Value> cases[]
        = {{todo, u"todo"}, {doing, u"doing"}, {review, u"review"}, {done, u"done"}};

    constexpr TaskStatus() : RawEnum(todo) { }
    using RawEnum::RawEnum;

    // The identity of a status column: the raw value.
    QString id() const { return rawValue(); }
    // "Por hacer", "En curso", "En revisión", "Hecho".
    QString label() const;
    // The symbol name of the status.
    QString icon() const;
};

} // namespace tavorn
