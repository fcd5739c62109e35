#pragma once

#include "research/QuestionStage.h"
#include "ui/style/Theme.h"

#include <QString>

namespace tavorn {

class ResearchPill;

// The label of a question's stage.
namespace StagePill {

QString text(QuestionStage stage);
ColorPair color(QuestionStage stage);
ResearchPill *make(QuestionStage stage, QWidget *parent);

} // namespace StagePill

} // namespace tavorn
