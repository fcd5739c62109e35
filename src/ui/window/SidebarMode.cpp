/*
 * Works out the sidebar's mode and width from the stored settings, the two toggles and a drag of
 * the handle. change() and the toggles return new values and leave what they were given untouched,
 * so applying and saving the result is up to the caller.
 */
#include "ui/window/SidebarMode.h"

#include "platform/UserDefaults.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

SidebarMode SidebarMode::toggled() const
{
    return m_value == hidden ? full : hidden;
}

SidebarMode SidebarMode::doubleClicked() const
{
    return m_value == icons ? full : icons;
}

SidebarSettings SidebarSettings::load(const UserDefaults &defaults)
{
    SidebarSettings settings;
    if (const auto raw = defaults.string(modeKey))
        settings.mode = SidebarMode::fromRawValue(*raw).value_or(SidebarMode::full);
    settings.width = defaults.number(widthKey).value_or(defaultWidth);
    return settings;
}

void SidebarSettings::save(UserDefaults &defaults) const
{
    // Each key is written only when it differs from what is stored; a missing key counts as
    // different.
    if (defaults.string(modeKey) != mode.rawValue())
        defaults.setValue(modeKey, mode.rawValue());
    if (defaults.number(widthKey) != width)
        defaults.setValue(widthKey, width);
}

double SidebarSettings::shownWidth() const
{
    switch (SidebarMode::Value(mode)) {
    case SidebarMode::full:
        return width;
    case SidebarMode::icons:
        return railWidth;
    case SidebarMode::hidden:
        return 0;
    }
    return 0;
}

SidebarSettings SidebarDrag::change(const SidebarSettings &current, double translation)
{
    // Taken on the first call and kept until end(); without end() the next drag would still
    // measure from this one's start.
    if (!m_base)
        m_base = current.shownWidth();
    // From a base of 240, a translation of -110 gives 130: the rail, with width still 240. A
    // translation of -70 gives 170: the full sidebar, its width raised to 200.
    const double w = *m_base + translation;
    SidebarSettings next = current;
    if (w < hideBelow) {
        next.mode = SidebarMode::hidden;
    } else if (w < railBelow) {
        next.mode = SidebarMode::icons;
    } else {
        next.mode = SidebarMode::full;
        next.width = std::clamp(w, minimumWidth, maximumWidth);
    }
    return next;
}

} // namespace tavorn
