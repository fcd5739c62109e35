#pragma once

#include "ai/ClaudeUsage.h"
#include "model/Product.h"
#include "start/ProjectStack.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// What the create-project sheet shows for the chosen stack and the typed
// repository name, and whether "Crear el proyecto" may start.
struct CreateProjectSheetModel
{
    // The first reason, in this order, that keeps "Crear el proyecto" off.
    enum class Blocker { none, noSlug, noClaudeStatus, signedOut, noGh, jobRunning };

    struct Card
    {
        ProjectStack stack = ProjectStack::nextjs;
        bool chosen = false;
        bool recommended = false;
        // "Por qué: …", on the recommended stack's card only.
        std::optional<QString> why;
        friend bool operator==(const Card &, const Card &) = default;
    };

    QString heading;
    QList<Card> cards;
    // "~/Tavorn/<slug of the name>".
    QString folder;
    QString decision;
    std::optional<QString> plan;
    // Nobody has been talked to in Research yet.
    bool researchWarning = false;
    Blocker blocker = Blocker::none;
    QString createHelp;
    // The line beside the buttons: what the creation needs, or that gh is
    // missing.
    QString footer;

    bool canCreate() const { return blocker == Blocker::none; }

    friend bool operator==(const CreateProjectSheetModel &, const CreateProjectSheetModel &) = default;

    static CreateProjectSheetModel of(const AppState &state, const Product &product, ProjectStack stack,
                                      const QString &name);
    // The reason the decision page records for the chosen stack: the
    // recommendation's own, or "Elegida por la persona.".
    static QString reason(const AppState &state, ProjectStack chosen);
    // "42 % de las 5 h · esto gasta bastante".
    static QString planLine(const ClaudeUsage::Window &fiveHour);
};

} // namespace tavorn
