#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// The one visible AI job, as the job row and the AI settings show it.
struct PMJob
{
    // The Spanish name the calling feature gave it.
    QString title;
    // What the job is doing now, in Spanish.
    QString step;
    // Money spent so far; jobs on Claude Code leave it at 0.
    double dollars = 0;
    bool running = false;
    std::optional<QString> error = std::nullopt;
    // The page the job produced, set by the calling feature after the run.
    std::optional<QUuid> pageID = std::nullopt;
    // The program's final answer.
    std::optional<QString> summary = std::nullopt;
    // The product selected when the job started; nothing for a job of none.
    std::optional<QUuid> productID = std::nullopt;

    // Whether a product's home shows the job: its own job, or any job while
    // it runs (it holds the runner the home's buttons wait for).
    bool isShownFor(const QUuid &product) const { return running || !productID || *productID == product; }

    friend bool operator==(const PMJob &, const PMJob &) = default;
};

} // namespace tavorn
