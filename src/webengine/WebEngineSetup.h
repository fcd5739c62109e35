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

} // namespace tavorn::WebEngineSetup
