/*
 * Copies a text without its square brackets and line breaks: "a[1].png" becomes "a1.png", and "[]"
 * becomes empty.
 */
#include "editor/LinkLabel.h"

namespace tavorn::LinkLabel {

QString clean(const QString &text)
{
    QString label;
    label.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'[' || c == u']' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            continue;
        label.append(c);
    }
    return label;
}

} // namespace tavorn::LinkLabel
