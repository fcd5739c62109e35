#pragma once

#include <QWidget>

namespace tavorn {

class AppState;
class SymbolView;
class WrappedText;

// One line saying whether Tavorn thinks with this computer's Claude Code,
// and "Ajustes", which opens the AI settings. Its sentence wraps where the
// line is narrower than it.
class EngineLine final : public QWidget
{
    Q_OBJECT
public:
    explicit EngineLine(AppState &state, QWidget *parent = nullptr);

    // The line's sentence, ready or not.
    static QString sentence(bool ready);

private:
    void refresh();

    AppState &m_state;
    SymbolView *m_check;
    WrappedText *m_text;
};

} // namespace tavorn
