#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tavorn {

class AppState;
class Spinner;
class StyledButton;

// The card with the Claude plan's usage: a bar for the 5-hour window and one
// for the week, when the reading was taken, and "Actualizar" for a fresh
// reading. `compact` is the smaller form of the ring's popover.
class ClaudeUsageView final : public QWidget
{
    Q_OBJECT
public:
    explicit ClaudeUsageView(AppState &state, bool compact = false, QWidget *parent = nullptr);

    bool checking() const { return m_checking; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void setChecking(bool checking);
    void showReading();

    AppState &m_state;
    bool m_compact;
    bool m_checking = false;
    Spinner *m_spinner = nullptr;
    StyledButton *m_update = nullptr;
    QWidget *m_reading = nullptr;
    // Why the last "Actualizar" brought no reading.
    std::optional<QString> m_note;
    QVBoxLayout *m_column = nullptr;
};

} // namespace tavorn
