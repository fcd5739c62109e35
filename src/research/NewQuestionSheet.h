#pragma once

#include "model/PageSummary.h"

#include <QDialog>

#include <optional>

class QLabel;

namespace tavorn {

class AppState;
class GrowingTextField;
class StyledButton;

// The sheet in which the person writes a research question and the decision
// it informs. Creating it opens the question and, with Claude Code signed
// in, Tavorn prepares it.
class NewQuestionSheet final : public QDialog
{
    Q_OBJECT
public:
    NewQuestionSheet(AppState &state, const std::optional<PageSummary> &spec, QWidget *parent = nullptr);

    static QString suggestedQuestion(const PageSummary &spec);
    static QString suggestedDecision(const PageSummary &spec);
    // A question made of nothing but white space and line breaks creates nothing.
    static bool canCreate(const QString &question);

    void create();

private:
    void refresh();

    AppState &m_state;
    GrowingTextField *m_question = nullptr;
    GrowingTextField *m_decides = nullptr;
    QLabel *m_note = nullptr;
    StyledButton *m_create = nullptr;
};

} // namespace tavorn
