#pragma once

#include <QWidget>

#include <functional>

namespace tavorn {

class StyledButton;

// The small "+" at the right of a sidebar section title; `help` is its
// tooltip and its accessible name.
class SectionPlusButton final : public QWidget
{
    Q_OBJECT
public:
    SectionPlusButton(const QString &help, std::function<void()> action, QWidget *parent = nullptr);

    StyledButton *button() const { return m_button; }

private:
    StyledButton *m_button;
};

} // namespace tavorn
