#pragma once

#include "model/PageSummary.h"

#include <QList>
#include <QString>

namespace tavorn {

class AppState;

// An unchecked "- [ ]" item under a spec's "Preguntas abiertas" heading.
struct OpenQuestion
{
    PageSummary page;
    QString text;
    friend bool operator==(const OpenQuestion &, const OpenQuestion &) = default;
};

// The open questions of the selected product's specs that are neither ideas
// nor launched, the most recently edited spec first.
QList<OpenQuestion> openQuestions(const AppState &state);

} // namespace tavorn
