#pragma once

#include "model/PageSummary.h"
#include "research/QuestionStage.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

namespace tavorn {

class AppState;

// What the research home shows, worked out from the pages on every redraw.
struct ResearchHomeModel
{
    struct Suggestion
    {
        PageSummary spec;
        QString text; // inline Markdown: code and title in bold
        QString button;
        QString toolTip;
        friend bool operator==(const Suggestion &, const Suggestion &) = default;
    };
    struct Card
    {
        QUuid id;
        QuestionStage stage = QuestionStage::preparing;
        QString counter;
        QString question;
        QString next;
        friend bool operator==(const Card &, const Card &) = default;
    };
    struct Learned
    {
        QUuid questionID;
        QString main;
        QString detail;
        QString toolTip;
        friend bool operator==(const Learned &, const Learned &) = default;
    };

    // The job row shows while a job runs or after it failed.
    bool showsJob = false;
    std::optional<Suggestion> suggestion;
    QList<Card> cards;
    QList<Learned> learned;

    static ResearchHomeModel of(const AppState &state);

    // "Pagan en efectivo · lo dijeron 3 de 5" into its text and its detail.
    static std::pair<QString, QString> splitLearned(const QString &line);
    static QString counter(QuestionStage stage, int talked);
    static QString nextStep(QuestionStage stage, int talked, const std::optional<QString> &firstLearned);

    friend bool operator==(const ResearchHomeModel &, const ResearchHomeModel &) = default;
};

// Whether the visible job is running or ended with an error.
bool showsJobRow(const AppState &state);

} // namespace tavorn
