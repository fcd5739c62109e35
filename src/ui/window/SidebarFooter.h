#pragma once

#include <QWidget>

namespace tavorn {

class AccountMenu;
class AppState;
class ClaudeUsageRing;
class EngineLine;
class StyledButton;

// The foot of the full sidebar: the engine line over a row of the sync
// state, the page search (Ctrl+K, only while the full sidebar shows), plan
// usage and the account.
class SidebarFooter final : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarFooter(AppState &state, QWidget *parent = nullptr);

    StyledButton *searchButton() const { return m_search; }
    AccountMenu *accountMenu() const { return m_account; }
    ClaudeUsageRing *usageRing() const { return m_usage; }
    EngineLine *engineLine() const { return m_engineLine; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EngineLine *m_engineLine;
    StyledButton *m_search;
    ClaudeUsageRing *m_usage;
    AccountMenu *m_account;
};

} // namespace tavorn
