#pragma once

#include "research/ResearchHomeModel.h"

#include <QWidget>

namespace tavorn {

class AppState;

// One research question on the research home: its stage, how many
// conversations it has, the question and the next step. A click opens it.
QWidget *makeQuestionCard(AppState &state, const ResearchHomeModel::Card &card, QWidget *parent);

} // namespace tavorn
