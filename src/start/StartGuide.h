#pragma once

#include "start/StartGuideModel.h"

#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace tavorn {

class AppState;

// The "Primeros pasos" card of a product's home: four first things to do,
// each ticked off as soon as it is done, with a button that leads to it.
// It takes no room once every step is done or the maker hid it.
class StartGuide final : public QWidget
{
    Q_OBJECT
public:
    StartGuide(AppState &state, const QUuid &productID, QWidget *parent = nullptr);

    const StartGuideModel &shown() const { return m_shown; }
    // Hides this product's guide for good; the card folds up over
    // collapseMilliseconds first.
    void hideForGood();

    static constexpr int collapseMilliseconds = 180;

private:
    void refresh();
    QWidget *row(const StartGuideModel::Step &step);

    AppState &m_state;
    QUuid m_productID;
    StartGuideModel m_shown;
    QWidget *m_face = nullptr;
    bool m_collapsing = false;
    QVBoxLayout *m_layout;
};

} // namespace tavorn
