#pragma once

#include <QPointer>
#include <QWidget>

namespace tavorn {

class AppState;
class Popover;
class StyledButton;

// A 14-point ring of the 5-hour window of the Claude plan; pressed, it opens
// the compact usage card in a popover.
class ClaudeUsageRing final : public QWidget
{
    Q_OBJECT
public:
    explicit ClaudeUsageRing(AppState &state, QWidget *parent = nullptr);
    ~ClaudeUsageRing() override;

    bool showing() const;

private:
    void toggle();
    void showShare();

    AppState &m_state;
    StyledButton *m_button = nullptr;
    QWidget *m_ring = nullptr;
    QPointer<Popover> m_popover;
};

} // namespace tavorn
