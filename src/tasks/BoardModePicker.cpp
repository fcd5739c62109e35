/*
 * Ties a two-part control to the stored board mode in both directions: activating a segment writes
 * the setting, and a change of the setting moves the control.
 */
#include "tasks/BoardModePicker.h"

#include "app/AppState.h"
#include "tasks/BoardMode.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/SegmentedControl.h"

#include <QHBoxLayout>

namespace tavorn {

BoardModePicker::BoardModePicker(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_control(new SegmentedControl({u"Fases"_s, u"Sprint"_s}, this))
{
    setObjectName(u"boardModePicker"_s);
    setToolTip(toolTipText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = Box::row(this);
    row->addWidget(m_control);
    // The mode's number serves as the segment's index, so the labels must keep the order of the
    // enum: phases 0, sprint 1.
    const auto show = [this] { m_control->setCurrentIndex(int(BoardMode::stored(m_state.defaults()))); };
    show();
    connect(m_control, &SegmentedControl::activated, this, [this](int index) {
        // An index outside the cases stores phases.
        BoardMode::store(m_state.defaults(), BoardMode::allCases().value(index, BoardMode::phases));
    });
    connect(&state.defaults(), &UserDefaults::changed, this, [show](const QString &key) {
        if (key == BoardMode::settingKey)
            show();
    });
}

} // namespace tavorn
