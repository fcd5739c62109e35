#pragma once

#include <QList>
#include <QString>
#include <QUuid>

namespace tavorn {

class AppState;
class UserDefaults;

// What the "Primeros pasos" card of a product shows: its four steps, each
// done or not, and whether the card shows at all.
struct StartGuideModel
{
    struct Step
    {
        QString id;
        QString title;
        QString detail;
        bool done = false;
        QString button;
        bool operator==(const Step &) const = default;
    };

    QList<Step> steps;
    bool isVisible = false;

    int doneCount() const;
    bool operator==(const StartGuideModel &) const = default;

    // From the product as the store has it now and the selected product's
    // pages.
    static StartGuideModel of(const AppState &state, const QUuid &productID);
    // What a step's button does.
    static void run(AppState &state, const QString &stepID);
    // Hides the product's guide on this computer for good ("startGuideHidden").
    static void hide(UserDefaults &defaults, const QUuid &productID);
    static bool isHidden(const UserDefaults &defaults, const QUuid &productID);
};

} // namespace tavorn
