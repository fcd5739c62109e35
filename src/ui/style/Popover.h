#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace tavorn {

// A small panel that floats over the window next to the control that opened
// it, on a raised background, and closes when the user clicks outside it,
// presses Escape or leaves the application. It lives inside the window (no
// window of its own to place), so a dialog opened from it leaves it open: a
// click in a dialog that belongs to it is not outside.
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
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool owns(const QWidget *widget) const;

    QVBoxLayout *m_column;
    QPointer<QWidget> m_anchor;
};

} // namespace tavorn
