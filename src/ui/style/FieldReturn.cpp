/*
 * Puts an event filter on a line edit that catches Return and the keypad's Enter before the field
 * handles them, and runs a callback instead.
 */
#include "ui/style/FieldReturn.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tavorn {

namespace {

class ReturnFilter final : public QObject
{
public:
    ReturnFilter(QLineEdit *field, std::function<void()> action) : QObject(field), m_action(std::move(action))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                m_action();
                // True ends the delivery here, so the field does not emit returnPressed for this
                // key either.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

void onFieldReturn(QLineEdit *field, std::function<void()> action)
{
    // The field is the filter's parent and deletes it.
    new ReturnFilter(field, std::move(action));
}

} // namespace tavorn
