/*
 * Turns the pages of the research state into plain values for the home screen: a suggestion, one
 * card per question and a flat list of learned lines. of() gathers the data and leaves the wording
 * of counters and next steps to the static helpers, which depend only on their arguments and the
 * conversation goal.
 */
#include "research/ResearchHomeModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "research/ResearchState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

// A job that ended without an error no longer shows.
bool showsJobRow(const AppState &state)
{
    const auto &job = state.ai().pmJob();
    return job && (job->running || job->error);
}

// Cuts at the first " · " only: "A · lo dijeron 3 de 5 · cambia S-7" gives "A" and "lo dijeron 3
// de 5 · cambia S-7". Without a separator the detail is empty. split() returns at least one part
// even for an empty line, so takeFirst() has something to take.
std::pair<QString, QString> ResearchHomeModel::splitLearned(const QString &line)
{
    QStringList parts = line.split(u" · "_s);
    const QString main = parts.takeFirst();
    return {main, parts.join(u" · "_s)};
}

// Once answered, the goal is dropped and only the number of talks is given, with its own singular.
QString ResearchHomeModel::counter(QuestionStage stage, int talked)
{
    if (stage == QuestionStage::answered)
        return talked == 1 ? u"1 conversación"_s : u"%1 conversaciones"_s.arg(talked);
    return u"%1 de %2 conversaciones"_s.arg(talked).arg(ResearchState::conversationsGoal);
}

QString ResearchHomeModel::nextStep(QuestionStage stage, int talked, const std::optional<QString> &firstLearned)
{
    switch (stage) {
    case QuestionStage::preparing:
        return u"Siguiente: habla con la primera persona"_s;
    case QuestionStage::talking: {
        const int remaining = ResearchState::conversationsGoal - talked;
        // The number of talks is not capped at the goal, so the remainder can be negative as well
        // as zero.
        if (remaining < 1)
            return u"Siguiente: Tavorn te dice qué has aprendido"_s;
        if (remaining == 1)
            return u"Siguiente: 1 conversación más"_s;
        return u"Siguiente: %1 conversaciones más"_s.arg(remaining);
    }
    case QuestionStage::answered:
        return u"→ "_s + (firstLearned ? splitLearned(*firstLearned).first : u"Respondida"_s);
    }
    return {};
}

ResearchHomeModel ResearchHomeModel::of(const AppState &state)
{
    const ResearchState &research = state.research();
    ResearchHomeModel model;
    model.showsJob = showsJobRow(state);

    const QList<PageSummary> specs = research.specsWithoutEvidence();
    // Only the first spec is suggested, even when several lack evidence.
    if (!specs.isEmpty()) {
        const PageSummary &spec = specs.first();
        const QString code = spec.code().value_or(QString());
        model.suggestion = Suggestion{
            spec,
            u"**%1 %2** está en %3 y nadie te ha dicho aún que lo necesite. ¿Lo preguntamos?"_s.arg(
                code, spec.title, spec.status.label()),
            u"Preguntar por "_s + code,
            u"Crea una pregunta para comprobar %1 hablando con personas"_s.arg(code),
        };
    }

    for (const PageSummary &question : research.researchQuestions()) {
        int talked = 0;
        // A conversation counts as talked only once it has notes; one that was merely added does
        // not move the counter.
        for (const PageSummary &talk : research.conversations(question.id)) {
            if (research.hasNotes(talk.id))
                ++talked;
        }
        const QStringList learned = research.learned(question.id);
        const QuestionStage stage = research.stage(question.id);
        const QString text = ResearchState::questionText(question);
        model.cards.append(
            Card{question.id, stage, counter(stage, talked), text,
                 nextStep(stage, talked, learned.isEmpty() ? std::nullopt : std::optional<QString>(learned.first()))});
        // Lines of all questions go into one list, in question order, each with its question's id
        // so that it can lead back there.
        for (const QString &line : learned) {
            const auto [main, detail] = splitLearned(line);
            model.learned.append(Learned{question.id, main, detail, u"Abrir la pregunta: "_s + text});
        }
    }
    return model;
}

} // namespace tavorn
