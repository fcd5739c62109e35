#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// The seven steps from an idea to a product whose use is measured, in the
// order the new-product path shows them. A step's number (1 to 7) is also
// its stored value.
class NewProductStep final
{
public:
    enum Value { idea = 1, research, mvp, project, build, publish, measure };

    constexpr NewProductStep(Value value) : m_value(value) { }
    constexpr operator Value() const { return m_value; }

    int id() const { return int(m_value); }
    QString title() const;

    static const QList<NewProductStep> &allCases();
    // Nothing for a number outside 1 to 7.
    static std::optional<NewProductStep> fromID(int id);

    friend constexpr bool operator==(NewProductStep a, NewProductStep b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(NewProductStep a, Value b) { return a.m_value == b; }
    friend size_t qHash(NewProductStep step, size_t seed = 0) noexcept { return ::qHash(int(step.m_value), seed); }

private:
    Value m_value;
};

} // namespace tavorn
