#pragma once

#include "ui/window/ScreenViews.h"
#include "ui/window/SidebarMode.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

class QVBoxLayout;

namespace tavorn {

class AppState;
class StyledButton;

// The rounded panel beside the sidebar: the open page's editor, or else the
// view of AppState's screen, with the sidebar toggle over its top-leading
// corner.
class ContentPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit ContentPanel(AppState &state, QWidget *parent = nullptr);

    // The view shown now.
    QWidget *content() const { return m_content; }
    const PanelContent &shown() const { return m_shown; }
    // 30 points above a screen without its own title bar, else none.
    int topPadding() const;
    StyledButton *toggleButton() const { return m_toggle; }
    // Tooltip and accessible name of the toggle follow the sidebar's mode.
    void setSidebarMode(SidebarMode mode);

    // Where the panel paints its opaque fill alone, away from its border
    // and rounded corners: nothing under it shows there.
    QRegion flatInside() const;

    static QString toggleTooltip(SidebarMode mode);
    static QString toggleAccessibleName(SidebarMode mode);

Q_SIGNALS:
    void toggleRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void refreshPadding();
    // The border and the squares of the rounded corners.
    QRegion edges() const;

    AppState &m_state;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    PanelContent m_shown;
    StyledButton *m_toggle;
};

} // namespace tavorn
