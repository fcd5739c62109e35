/*
 * Builds an accent button whose spinner and label are child widgets in a row, and updates the
 * three together. The struct only holds pointers; the widgets belong to their Qt parents, so
 * copies of it refer to the same button.
 */
#include "design/FrameSendButton.h"

#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavorn {

FrameSendButton FrameSendButton::make(const QString &help, QWidget *parent)
{
    FrameSendButton send;
    send.button = new StyledButton(AccentButtonStyle(), {}, parent);
    send.button->setToolTip(plainToolTip(help));
    send.button->setAccessibleDescription(help);
    // The style pads the button on both sides already.
    auto *row = Box::row(send.button, 6);
    send.spinner = new Spinner(12, send.button);
    send.spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    send.spinner->hide();
    send.label = new QLabel(send.button);
    send.label->setTextFormat(Qt::PlainText);
    send.label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The theme callback outlives the local struct, so it captures a copy of the pointer and not
    // the struct.
    QLabel *label = send.label;
    followTheme(label, [label] { label->setFont(Theme::font(12, QFont::DemiBold)); });
    row->addStretch(1);
    row->addWidget(send.spinner);
    row->addWidget(send.label);
    row->addStretch(1);
    return send;
}

void FrameSendButton::show(const QString &text, bool sending, bool enabled)
{
    label->setText(text);
    // The visible text sits in the child label, so the button needs its accessible name set
    // separately.
    button->setAccessibleName(text);
    spinner->setVisible(sending);
    button->setEnabled(enabled);
}

} // namespace tavorn
