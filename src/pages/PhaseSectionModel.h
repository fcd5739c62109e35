#pragma once

#include "model/PageStatus.h"
#include "model/Tint.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// What the phase block of a spec shows: six capsules (the current phase and
// the ones before it in their colours), the phase's name, the button to the
// next phase, what Tavorn does here and what leaving asks for.
struct PhaseSectionModel
{
    struct Capsule
    {
        PageStatus phase;
        Tint fill;
        QString help; // "Pasar a <phase>"
        bool operator==(const Capsule &) const = default;
    };

    QList<Capsule> capsules;
    QString label;
    Tint labelColor;
    PageStatus next;
    // "Pasar a <next>" while a next phase exists.
    std::optional<QString> nextButton;
    QString role;
    // "Para pasar a <next>: <criteria>." when the phase has criteria.
    std::optional<QString> exit;

    bool operator==(const PhaseSectionModel &) const = default;

    static PhaseSectionModel of(PageStatus status);
    // The status's place among the phases, 0 when it is none of them.
    static int currentIndex(PageStatus status);
};

} // namespace tavorn
