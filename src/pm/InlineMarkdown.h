#pragma once

#include <QString>

namespace tavorn {

// Short texts written by the AI (the interview's answers) drawn with their
// inline Markdown: bold, italics, code and links, nothing else.
namespace InlineMarkdown {

// The text as rich text for a label: every character that is no marker of
// those four is escaped, so HTML in the text shows as written; line breaks
// and runs of spaces stay. A link becomes clickable only when isClickable
// says so; any other link shows its label alone.
QString toHtml(const QString &text);

// Links that may be followed from such a text: http or https to a host, and
// this application's own tavorn: links.
bool isClickable(const QString &target);

} // namespace InlineMarkdown

} // namespace tavorn
