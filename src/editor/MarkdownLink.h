#pragma once

#include <QString>
#include <QUrl>

namespace tavorn::MarkdownLink {

// The editor's rule for a clicked link: only http, https and mailto leave
// the application.
bool opensOutside(const QUrl &url);

// Whether the editor reads `target` as one link address and follows it: a
// web or mail address it opens outside, or a page link it opens inside,
// without white space or ")" (which would end the address early).
bool isFollowed(const QString &target);

// "[label](target)" for text written from outside data: the label cleaned
// of brackets and line breaks, and the label alone when the editor would
// not follow the target.
QString make(const QString &label, const QString &target);

} // namespace tavorn::MarkdownLink
