#pragma once

#include <QPointer>
#include <QWidget>

class QMenu;

namespace tavorn {

class AppState;
class StyledButton;

namespace AccountMenuModel {

// The first two characters of the e-mail address, upper-cased.
QString initials(const QString &email);
QString help(const QString &email);

} // namespace AccountMenuModel

// The round badge with the user's initials that opens the account's menu:
// sync, the AI settings, connecting other AIs, the welcome, notifications,
// the appearance and text size, and signing out.
class AccountMenu final : public QWidget
{
    Q_OBJECT
public:
    explicit AccountMenu(AppState &state, QWidget *parent = nullptr);

    StyledButton *button() const { return m_button; }
    // The menu as it would open now (built afresh from the state).
    QMenu *buildMenu();

private:
    AppState &m_state;
    StyledButton *m_button;
    QPointer<QMenu> m_menu;
};

} // namespace tavorn
