#pragma once

#include <QAbstractButton>

#include <optional>

namespace tavorn {

// A comment pin on a frame: a drop of 24 × 24 points whose nearly square
// bottom-left corner marks the point, with the pin's number, or a plus on
// the point not yet posted. Grey once resolved; a thicker white outline
// when selected. The widget reaches `margin` beyond the drop on every side
// for its shadow.
class PinView final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int side = 24;
    static constexpr int margin = 4;

    PinView(std::optional<int> number, bool resolved, bool selected, QWidget *parent = nullptr);

    std::optional<int> number() const { return m_number; }
    bool isResolved() const { return m_resolved; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Places the drop's top-left corner at `origin` in the parent.
    void placeAt(QPointF origin);

    QSize sizeHint() const override { return {side + 2 * margin, side + 2 * margin}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<int> m_number;
    bool m_resolved;
    bool m_selected;
    bool m_hovering = false;
};

} // namespace tavorn
