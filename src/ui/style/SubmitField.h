#pragma once

#include <QLineEdit>

namespace tavorn {

// A text field whose Return submits it alone: QLineEdit emits returnPressed
// and lets the key go on, so the default button of the dialog around it
// would fire too and close the sheet.
class SubmitField final : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tavorn
