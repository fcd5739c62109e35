#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace tavorn {

// The resize handle on the seam between the sidebar and the content panel:
// a 10-point strip that shows an accent line while hovered or dragged, and
// reports drags (the horizontal translation since the press) and double
// clicks. The main window decides what they do.
class SidebarHandle final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int stripWidth = 10;

    explicit SidebarHandle(QWidget *parent = nullptr);

    bool isHovering() const { return m_hovering; }
    bool isDragging() const { return m_dragging; }
    // While the sidebar is hidden the line keeps 8 points from the ends
    // instead of 18.
    void setSidebarHidden(bool hidden);
    // The line's opacity now, part way through its fade.
    double lineOpacity() const { return m_opacity; }

Q_SIGNALS:
    void dragChanged(double translation);
    void dragEnded();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void refreshLine();

    bool m_hovering = false;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_sidebarHidden = false;
    double m_pressX = 0;
    double m_opacity = 0;
    QVariantAnimation m_fade;
};

} // namespace tavorn
