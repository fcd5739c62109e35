#pragma once

#include "platform/RawEnum.h"

#include <QString>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class UserDefaults;

namespace SidebarModeCases {
enum Value { full, icons, hidden };
} // namespace SidebarModeCases

// How much of the sidebar the main window shows. Stored as its raw value
// under "sidebarMode"; the updater reads the same text.
class SidebarMode final : public RawEnum<SidebarMode, SidebarModeCases::Value>
{
public:
    using enum SidebarModeCases::Value;
    static constexpr RawCase<Value> cases[] = {{full, u"full"}, {icons, u"icons"}, {hidden, u"hidden"}};

    constexpr SidebarMode() : RawEnum(full) { }
    using RawEnum::RawEnum;

    // The toggle button and Ctrl+Alt+S: hidden shows the full sidebar,
    // anything else hides it.
    SidebarMode toggled() const;
    // A double click on the resize handle: icons opens to full, full and
    // hidden become the icon rail.
    SidebarMode doubleClicked() const;
};

// The sidebar's mode and full width as the user left them.
struct SidebarSettings
{
    static inline const QString modeKey = u"sidebarMode"_s;
    static inline const QString widthKey = u"sidebarWidth"_s;
    static constexpr double defaultWidth = 240;
    // The sidebar's width in icons mode.
    static constexpr double railWidth = 72;

    SidebarMode mode;
    double width = defaultWidth;

    // An unknown mode gives full, a missing width 240; a stored width is used
    // as it is.
    static SidebarSettings load(const UserDefaults &defaults);
    void save(UserDefaults &defaults) const;

    // What the sidebar takes in the row: the full width, the rail or nothing.
    double shownWidth() const;

    friend bool operator==(const SidebarSettings &, const SidebarSettings &) = default;
};

// One drag of the resize handle. The base is the sidebar's width when the
// drag starts and stays so while the mode changes on the way; only the
// translation since the start counts.
class SidebarDrag final
{
public:
    static constexpr double hideBelow = 36;
    static constexpr double railBelow = 140;
    static constexpr double minimumWidth = 200;
    static constexpr double maximumWidth = 420;

    bool isActive() const { return m_base.has_value(); }
    std::optional<double> base() const { return m_base; }

    // Applies the drag's horizontal translation since its start: below 36
    // hides the sidebar, below 140 gives the rail, anything else the full
    // sidebar with its width clamped to 200…420. The width is written only
    // in the full band, so passing through the others keeps the last width.
    SidebarSettings change(const SidebarSettings &current, double translation);
    void end() { m_base.reset(); }

private:
    std::optional<double> m_base;
};

} // namespace tavorn
