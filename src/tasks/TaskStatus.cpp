/*
 * Gives each task status its label and symbol name from one table, indexed by the numeric value of
 * the status.
 */
#include "tasks/TaskStatus.h"

#include <iterator>

namespace tavorn {

namespace {

struct Texts
{
    const char16_t *label;
    const char16_t *icon;
};

// Indexed by TaskStatus::Value.
constexpr Texts texts[] = {
    {u"Por hacer", u"circle"},
    {u"En curso", u"circle.lefthalf.filled"},
    {u"En revisión", u"eye"},
    {u"Hecho", u"checkmark.circle.fill"},
};
// A status added without its row here stops the build instead of reading past the table.
static_assert(std::size(texts) == std::size(TaskStatus::cases));

} // namespace

QString TaskStatus::label() const
{
    return QString::fromUtf16(texts[int(m_value)].label);
}

QString TaskStatus::icon() const
{
    return QString::fromUtf16(texts[int(m_value)].icon);
}

} // namespace tavorn
