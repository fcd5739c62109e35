#pragma once

#include "design/DesignState.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

class AppState;

// What the Figma tab of a spec shows: an empty state while the product has
// no linked file or no frame cites the code, else one card per citing frame
// in the order of the product's files and of each file's frames.
struct SpecFigmaTabModel
{
    enum class Content { noFigma, noFrame, frames };

    struct Card
    {
        DesignState::FrameCitation citation;
        // The cached PNG, when there is one.
        std::optional<QUrl> image;
        QString help;
        friend bool operator==(const Card &, const Card &) = default;
    };

    Content content = Content::noFigma;
    // The empty state's texts.
    QString title;
    QString detail;
    QList<Card> cards;

    static SpecFigmaTabModel of(const AppState &state, const QString &code);
    friend bool operator==(const SpecFigmaTabModel &, const SpecFigmaTabModel &) = default;
};

} // namespace tavorn
