/*
 * Gives each stage of a question its wording and its colour, and make() joins the two into a new
 * pill.
 */
#include "research/StagePill.h"

#include "research/ResearchPill.h"

using namespace Qt::StringLiterals;

namespace tavorn::StagePill {

QString text(QuestionStage stage)
{
    switch (stage) {
    case QuestionStage::preparing:
        return u"Preparando"_s;
    case QuestionStage::talking:
        return u"Hablando con gente"_s;
    case QuestionStage::answered:
        return u"Respondida"_s;
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new stage is missing above.
    return {};
}

ColorPair color(QuestionStage stage)
{
    switch (stage) {
    case QuestionStage::preparing:
        return Theme::textMuted;
    case QuestionStage::talking:
        return Theme::accent;
    case QuestionStage::answered:
        return Theme::green;
    }
    return Theme::textMuted;
}

ResearchPill *make(QuestionStage stage, QWidget *parent)
{
    return new ResearchPill(text(stage), color(stage), parent);
}

} // namespace tavorn::StagePill
