#pragma once

namespace tavorn::XdgEnvironment {

// The base directory variables (XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME, XDG_STATE_HOME) must hold absolute paths: a relative one
// is invalid and ignored, as the XDG rules say, so the default under HOME
// applies. Call once at start-up, before any path is looked up.
void ignoreRelativeBaseDirectories();

} // namespace tavorn::XdgEnvironment
