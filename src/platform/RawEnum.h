#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavorn {

// One case of an enumeration and the text it is stored as.
template <typename Value> struct RawCase
{
    Value value;
    std::u16string_view rawValue;
};

// The base of a vocabulary class: an enumeration whose cases are stored as
// text. The class brings its cases into its own scope and lists them with
// their texts in one table, `static constexpr RawCase<Value> cases[]`, in
// declaration order; raw values, reading them back, the list of all cases
// and hashing all come from that table:
//
//     namespace ServiceCases {
//     enum Value { github, figma };
//     }
//     class Service final : public RawEnum<Service, ServiceCases::Value>
//     {
//     public:
//         using enum ServiceCases::Value;
//         using RawEnum::RawEnum;
//         static constexpr RawCase<Value> cases[] = {{github, u"github"}, {figma, u"figma"}};
//     };
//
// It converts to its enumeration for `switch` and compares with a case.
template <typename Derived, typename V> class RawEnum
{
public:
    using Value = V;

    constexpr RawEnum(Value value) : m_value(value) { }
    constexpr operator Value() const { return m_value; }

    // Every case in declaration order.
    static const QList<Derived> &allCases()
    {
        static const QList<Derived> all = [] {
            QList<Derived> list;
            list.reserve(qsizetype(std::size(table())));
            for (const RawCase<Value> &each : table())
                list.append(Derived(each.value));
            return list;
        }();
        return all;
    }

    // Exact raw values only: a different letter case or surrounding blanks
    // give nothing.
    [[nodiscard]] static std::optional<Derived> fromRawValue(QStringView text)
    {
        for (const RawCase<Value> &each : table()) {
            if (text == view(each.rawValue))
                return Derived(each.value);
        }
        return std::nullopt;
    }

    QString rawValue() const { return view(table()[std::size_t(m_value)].rawValue).toString(); }

    friend constexpr bool operator==(Derived a, Derived b) { return a.m_value == b.m_value; }
    // Without it `kind == PageKind::spec` would be ambiguous between the
    // comparison above and the enumeration's own.
    friend constexpr bool operator==(Derived a, Value b) { return a.m_value == b; }
    friend size_t qHash(Derived value, size_t seed = 0) noexcept { return ::qHash(int(value.m_value), seed); }

protected:
    Value m_value;

private:
    static constexpr QStringView view(std::u16string_view text)
    {
        return QStringView(text.data(), qsizetype(text.size()));
    }

    // The table, checked once per class: entry i is the case numbered i.
    static constexpr const auto &table()
    {
        static_assert(isInDeclarationOrder(), "a raw-value table lists every case once, in declaration order");
        return Derived::cases;
    }

    static constexpr bool isInDeclarationOrder()
    {
        for (std::size_t i = 0; i < std::size(Derived::cases); ++i) {
            if (std::size_t(Derived::cases[i].value) != i)
                return false;
        }
        return true;
    }
};

} // namespace tavorn
