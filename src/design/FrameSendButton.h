#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tavorn {

class Spinner;
class StyledButton;

// The accent send button of the frame's composers: its text, with a small
// progress indicator before it while a post runs.
struct FrameSendButton
{
    StyledButton *button = nullptr;
    Spinner *spinner = nullptr;
    QLabel *label = nullptr;

    static FrameSendButton make(const QString &help, QWidget *parent);
    void show(const QString &text, bool sending, bool enabled);
};

} // namespace tavorn
