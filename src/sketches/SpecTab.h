#pragma once

namespace tavorn {

// The three faces of a spec page: its text, the sketches drawn from it and
// the Figma frames that cite its code.
enum class SpecTab { document, sketches, figma };

} // namespace tavorn
