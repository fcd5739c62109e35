/*
 * Converts the text to HTML with its special characters escaped, so "<b>" appears as typed.
 */
#include "ui/style/PlainToolTip.h"

#include <QTextDocument>

namespace tavorn {

QString plainToolTip(const QString &text)
{
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace tavorn
