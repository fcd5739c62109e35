#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tavorn {

// A small panel that floats next to the control that opened it, on a raised
// background, and closes when the user clicks outside it or presses Escape.
class Popover final : public QWidget
{
    Q_OBJECT
public:
    enum class Edge { bottom, trailing };

    Popover(int width, int padding, int spacing, QWidget *parent);

    QVBoxLayout *column() const { return m_column; }
    // Shows the popover against `anchor`'s bottom or trailing edge.
    void present(QWidget *anchor, Edge edge);

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVBoxLayout *m_column;
};

} // namespace tavorn
