/*
 * Reads the value a screen carries, if it is of the type asked for, and hashes screens so that
 * equal ones get equal hashes.
 */
#include "app/AppScreen.h"

namespace tavorn {

namespace {

template <typename T, typename Variant> std::optional<T> payloadAs(const Variant &payload)
{
    if (const T *value = std::get_if<T>(&payload))
        return *value;
    return std::nullopt;
}

} // namespace

std::optional<Service> AppScreen::payloadService() const
{
    return payloadAs<Service>(m_payload);
}

std::optional<QString> AppScreen::payloadText() const
{
    return payloadAs<QString>(m_payload);
}

std::optional<QUuid> AppScreen::payloadPageID() const
{
    return payloadAs<QUuid>(m_payload);
}

std::optional<PageKind> AppScreen::payloadKind() const
{
    return payloadAs<PageKind>(m_payload);
}

size_t AppScreen::hash(size_t seed) const noexcept
{
    QtPrivate::QHashCombine combine;
    // The case goes in first because design and area both carry a QString: without it, the same
    // text would give both the same hash.
    seed = combine(seed, int(m_case));
    return std::visit(
        [&](const auto &payload) -> size_t {
            using T = std::decay_t<decltype(payload)>;
            // A screen without a payload, such as home, is told apart by its case alone.
            if constexpr (std::is_same_v<T, std::monostate>)
                return seed;
            else
                return combine(seed, payload);
        },
        m_payload);
}

} // namespace tavorn
