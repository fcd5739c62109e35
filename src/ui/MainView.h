#pragma once

#include <QWidget>

namespace tavorn {

class AppState;

// The frame of the signed-in window: the sidebar, its resize handle and the
// content panel, which shows the open page or the screen AppState names.
class MainView final : public QWidget
{
    Q_OBJECT
public:
    explicit MainView(AppState &state, QWidget *parent = nullptr);
    ~MainView() override;

    AppState &state() const { return m_state; }

private:
    AppState &m_state;
};

} // namespace tavorn
