#pragma once

#include "model/PageSummary.h"

#include <QString>

namespace tavorn {

class AppState;

// What one measurable decision's row shows: its code and title, what was
// expected, the verdict line the last check wrote (without its bold marks)
// and its tone, and the check button.
struct DecisionMeasureRowModel
{
    enum class Verdict { none, good, bad, unknown };

    QUuid pageID;
    QString code;
    QString title;
    QString goal;
    QString verdictLine;
    Verdict verdict = Verdict::none;
    QString buttonLabel;
    bool buttonEnabled = false;

    friend bool operator==(const DecisionMeasureRowModel &, const DecisionMeasureRowModel &) = default;

    static DecisionMeasureRowModel of(const AppState &state, const PageSummary &page);
    // The tone of a verdict line as written: "No se cumple" before "Vamos
    // bien", letter case as written; anything else is not known yet.
    static Verdict verdictOf(const QString &line);

    static const QString checkHelp;
};

} // namespace tavorn
