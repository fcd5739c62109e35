#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavorn {

class AppState;
class GrowingTextField;
class InterviewModel;
class Spinner;
class StyledButton;

// "Tu idea": the chat in which Tavorn interviews the person about a new
// product idea (InterviewModel), with the way to the idea page once it
// exists and, while the product has no name, the names to choose from.
class InterviewSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit InterviewSheet(AppState &state, QWidget *parent = nullptr);

    InterviewModel &model() const { return *m_model; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *header();
    QWidget *inputRow();
    QWidget *bubble(const QString &text, bool fromTavorn);

    void refresh();
    void showMessages();
    void showNames();
    void showPageButton();
    void showThinking();
    void send();
    void openPage();
    void followLink(const QString &link);

    AppState &m_state;
    InterviewModel *m_model;
    StyledButton *m_openPage = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_messages = nullptr;
    qsizetype m_shownMessages = 0;
    QWidget *m_thinkingRow = nullptr;
    Spinner *m_spinner = nullptr;
    QLabel *m_step = nullptr;
    QWidget *m_namePicker = nullptr;
    QStringList m_shownNames;
    GrowingTextField *m_field = nullptr;
    StyledButton *m_send = nullptr;
    // Follows the last message until the person scrolls.
    bool m_pinnedToEnd = true;
};

} // namespace tavorn
