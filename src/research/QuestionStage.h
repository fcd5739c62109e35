#pragma once

#include <optional>

namespace tavorn {

// How far a research question has gone, read from its pages.
enum class QuestionStage { preparing = 0, talking = 1, answered = 2 };

inline std::optional<QuestionStage> questionStageFromRawValue(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return QuestionStage(raw);
}

// Where one conversation stands: noted, with notes, read by Tavorn.
enum class ConversationState { planned, unread, read };

} // namespace tavorn
