#pragma once

#include "research/QuestionScreenModel.h"

#include <QWidget>

#include <functional>

namespace tavorn {

class AppState;

// One conversation of a question: its code, the person and how it stands,
// and the one action that moves it on. `paste` asks for the notes sheet.
QWidget *makeConversationRow(AppState &state, const QuestionScreenModel::Row &row,
                             const std::function<void(const QUuid &)> &paste, QWidget *parent);

// The dashed button that adds a conversation.
QWidget *makeAddConversationButton(const QString &label, const std::function<void()> &add, QWidget *parent);

} // namespace tavorn
