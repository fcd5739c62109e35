#pragma once

#include "services/connections/ConnectFlowParameters.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;

namespace tavorn {

class AppState;
class ConnectSection;
class GitHubSignIn;
class Spinner;

// GitHub's section of the connection sheet: the connection flow with the
// one-click sign-in through GitHub's device flow (its code shown under the
// flow while GitHub waits), an account that is optional for public
// repositories, a typed repository beside the list, and once linked, the
// release watch.
class GitHubSection final : public QWidget
{
    Q_OBJECT
public:
    explicit GitHubSection(AppState &state, QWidget *parent = nullptr);

    // The flow's parameters of this moment; `signIn` is the one-click
    // sign-in, nothing without an OAuth client id.
    static ConnectFlowParameters parameters(AppState &state, GitHubSignIn *signIn);
    // The hint of a fine-grained token, which sees only the repositories
    // chosen when it was made.
    static std::optional<ConnectFlowParameters::MissingHint> missingHint(const std::optional<QString> &token,
                                                                         const QUrl &web);

    ConnectSection &section() const { return *m_section; }
    GitHubSignIn *signIn() const { return m_signIn; }

private:
    void showDeviceCode();

    AppState &m_state;
    GitHubSignIn *m_signIn = nullptr;
    ConnectSection *m_section;
    QWidget *m_codeRow;
    QLabel *m_code;
};

} // namespace tavorn
