/*
 * Writes the labels of the changes pane and sorts a unified diff into lines with their colours,
 * dropping git's headers.
 */
#include "workshop/WorkshopDiffLines.h"

using namespace Qt::StringLiterals;

namespace tavorn::WorkshopDiffLines {

QString header(qsizetype count)
{
    if (count == 0)
        return u"CAMBIOS"_s;
    return u"CAMBIOS · %1 %2"_s.arg(count).arg(count == 1 ? u"archivo"_s : u"archivos"_s);
}

QString rowHelp(const QString &file)
{
    return u"Ver el cambio de "_s + file;
}

std::optional<Line> line(const QString &text)
{
    // Must come before the sign checks below, or "+++ b/file" would show as an added line.
    for (const QString &header : {u"diff "_s, u"index "_s, u"+++"_s, u"---"_s}) {
        if (text.startsWith(header))
            return std::nullopt;
    }
    Line shown{text.isEmpty() ? u" "_s : text, Theme::textFaint, false};
    if (text.startsWith(u'+'))
        shown = {shown.text, Theme::green, true};
    else if (text.startsWith(u'-'))
        shown = {shown.text, Theme::red, true};
    else if (text.startsWith(u"@@"_s))
        shown.color = Theme::accent;
    return shown;
}

QList<Line> lines(const QString &diff)
{
    QList<Line> shown;
    // Empty pieces are kept, so "a\nb\n" gives three lines, the last one a single space.
    for (const QStringView text : QStringView(diff).split(u'\n')) {
        if (auto one = line(text.toString()))
            shown.append(std::move(*one));
    }
    return shown;
}

} // namespace tavorn::WorkshopDiffLines
