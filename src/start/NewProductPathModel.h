#pragma once

#include "start/NewProductStep.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;
class UserDefaults;

// What the "De la idea al producto" card shows for a product: the seven
// steps with their marks, the current step and Tavorn's note on it with its
// button, and the progress of a project being created. It shows nothing once
// hidden, once every step is done, or once the project, build and publish
// steps are all done.
struct NewProductPathModel
{
    enum class Mark { done, current, pending };

    struct Row
    {
        NewProductStep step = NewProductStep::idea;
        Mark mark = Mark::pending;
        QString detail;
        friend bool operator==(const Row &, const Row &) = default;
    };

    bool isVisible = false;
    // Meaningful only while visible.
    NewProductStep current = NewProductStep::idea;
    QList<Row> rows;
    QString note;
    QString button;
    bool buttonEnabled = true;
    // The latest step of a running "Crear el proyecto", under the project
    // step's button.
    std::optional<QString> progress;

    friend bool operator==(const NewProductPathModel &, const NewProductPathModel &) = default;

    // From the product as the store has it now.
    static NewProductPathModel of(const AppState &state, const QUuid &productID);
    // What the button of a step other than the project step does (the card
    // opens the create-project sheet itself).
    static void run(AppState &state, NewProductStep step);

    // "newProduct.hidden.<PRODUCT>".
    static QString hiddenKey(const QUuid &productID);
    static void hide(UserDefaults &defaults, const QUuid &productID);
};

} // namespace tavorn
