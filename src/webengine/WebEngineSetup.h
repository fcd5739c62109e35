#pragma once

namespace tavorn::WebEngineSetup {

// The scheme of the documents the application hands its web views from
// memory ("tavorn-document:<token>"): loading them as HTML text fails on big
// documents. Pages of the scheme get an opaque origin.
inline constexpr char documentScheme[] = "tavorn-document";

// What the web engine needs before the QApplication exists: the document
// scheme, and for root (whom Chromium's sandbox refuses to start) the sandbox
// turned off.
void beforeApplication();

// What it needs once the QApplication exists and before the first web view:
// on a display where no OpenGL context can be made, or only one of Mesa's
// software rasterisers (plain Xvfb), Qt Quick's software path, which the
// engine follows with its GPU off. On the OpenGL path such a display shows
// every web view empty, without a word. A QT_QUICK_BACKEND chosen by the
// person is left alone.
void afterApplication();

} // namespace tavorn::WebEngineSetup
