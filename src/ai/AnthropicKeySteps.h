#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tavorn {

class AppState;
class StyledButton;

// The three steps to pay for AI work with an Anthropic key: open the console,
// paste the key and check it, set the monthly cap.
class AnthropicKeySteps final : public QWidget
{
    Q_OBJECT
public:
    explicit AnthropicKeySteps(AppState &state, std::function<void()> onConnected = {}, QWidget *parent = nullptr);

    bool working() const { return m_working; }
    const std::optional<QString> &error() const { return m_error; }

    // The button is enabled while no check runs and the key is not blank.
    static bool canConnect(const QString &key, bool working);

private:
    void connectKey();
    void finish(const std::optional<QString> &error);
    void refreshControls();

    AppState &m_state;
    std::function<void()> m_onConnected;
    bool m_working = false;
    std::optional<QString> m_error;
    QLineEdit *m_key = nullptr;
    StyledButton *m_connect = nullptr;
    QLabel *m_errorLine = nullptr;
};

} // namespace tavorn
