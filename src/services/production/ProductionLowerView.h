#pragma once

#include "services/production/ProductionSideModel.h"

#include <QWidget>

class QBoxLayout;

namespace tavorn {

class AppState;

// The lower area of the production screen: the activity card (the history,
// or Google Play's channels) and the side column. Wide enough for both, the
// activity card takes the room left of the 340-point column; narrower, the
// column comes first and the activity card under it.
class ProductionLowerView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sideWidth = 340;
    static constexpr int activityMinimum = 420;
    static constexpr int spacing = 16;

    ProductionLowerView(AppState &state, const ProductionSideModel &model, QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    static bool fitsWide(int width) { return width >= activityMinimum + spacing + sideWidth; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *activity(const ProductionSideModel &model);
    void arrange(bool wide);

    AppState &m_state;
    QBoxLayout *m_layout;
    QWidget *m_activity;
    QWidget *m_side;
    bool m_wide = true;
};

} // namespace tavorn
