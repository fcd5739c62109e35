/*
 * Puts into Spanish words how a build without a pull request ended, and picks the closing line of
 * a longer message.
 */
#include "workshop/BuildOutcome.h"

#include "platform/Text.h"
#include "workshop/AgentWorktree.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tavorn {

QString BuildOutcome::note(const AgentWorktree &worktree) const
{
    QString note;
    // The order matters: commits win over uncommitted changes, and the last branch takes what git
    // could not tell, such as 0 commits with the uncommitted state unknown.
    if (leftNothing())
        note = u"La última construcción no cambió nada ni abrió un PR"_s;
    else if (commits == 1)
        note = u"La última construcción hizo 1 commit en la rama %1, sin PR"_s.arg(worktree.branch);
    else if (commits.value_or(0) > 1)
        note = u"La última construcción hizo %1 commits en la rama %2, sin PR"_s.arg(*commits).arg(worktree.branch);
    else if (uncommitted.value_or(false))
        note = u"La última construcción dejó cambios sin commit en la rama %1, sin PR"_s.arg(worktree.branch);
    else
        note = u"La última construcción no abrió un PR"_s;
    // Final periods go so that exactly one ends the sentence: "Sin permisos..." becomes "Sin
    // permisos".
    QString why = reason;
    while (why.endsWith(u'.'))
        why.chop(1);
    note += why.isEmpty() ? u"."_s : u": "_s + why + u'.';
    if (!leftNothing())
        note += u" Su copia está en "_s + worktree.folder + u'.';
    return note;
}

QString BuildOutcome::lastLine(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    // Read from the end: "Hecho\nFalta un test\n\n" gives "Falta un test".
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString words = Text::trimWhitespace(*line);
        if (!words.isEmpty())
            return words;
    }
    return {};
}

} // namespace tavorn
