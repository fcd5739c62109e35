#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// What the sketch gallery shows: one card per spec of the selected product
// with sketches, the spec whose newest version was edited last first, each
// with that version's HTML for its preview (nothing while it is being drawn).
struct SketchGalleryModel
{
    struct Card
    {
        QUuid specID;
        QString code;
        QString title;
        int version = 0;
        QDateTime editedAt;
        std::optional<QString> html;
        QString help;
        friend bool operator==(const Card &, const Card &) = default;
    };

    QList<Card> cards;

    static const QString emptyTitle;
    static const QString emptyDetail;

    static SketchGalleryModel of(const AppState &state);
    friend bool operator==(const SketchGalleryModel &, const SketchGalleryModel &) = default;
};

} // namespace tavorn
