#pragma once

namespace tavorn::WebEngineStart {

// What the web engine needs before its first profile or page, made once.
// This module is loaded at the first web view, after the application
// started: the set-up the application made around its start when it loaded
// the engine with it (WebEngineSetup: the document scheme, the sandbox off
// for root, Qt Quick's software path on a display without a GPU's OpenGL),
// and off that path the OpenGL context the engine's pages share, which the
// engine makes itself as the application starts when it is loaded before.
void prepare();

} // namespace tavorn::WebEngineStart
