#pragma once

#include <QWidget>

namespace tavorn {

class AppState;

// Under the screens shown before the main window: who is signed in and
// "Cerrar sesión". Centred (with a little space above) or aligned left.
class SignedInFooter final : public QWidget
{
    Q_OBJECT
public:
    SignedInFooter(AppState &state, bool centered, QWidget *parent = nullptr);

private:
    void refresh();

    AppState &m_state;
    QWidget *m_signedInAs;
    QWidget *m_separator;
};

} // namespace tavorn
