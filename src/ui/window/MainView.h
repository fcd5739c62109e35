#pragma once

#include "ui/window/SidebarMode.h"

#include <QList>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

class QVBoxLayout;

namespace tavorn {

class AppState;
class ContentPanel;
class ReviewTimer;
class SheetPresenter;
class SidebarHandle;
class SidebarSlot;

// The frame of the signed-in window: the sidebar (full, icon rail or
// hidden), its resize handle on the seam, and the content panel, which shows
// the open page or the screen AppState names. It presents the application's
// sheets, confirmations and error alert, owns the sidebar toggle and the
// keyboard shortcuts without a control, and runs the daily review loop.
class MainView final : public QWidget
{
    Q_OBJECT
public:
    // How long a mode change by the toggle or a double click slides.
    static constexpr int slideMs = 180;

    explicit MainView(AppState &state, QWidget *parent = nullptr);
    ~MainView() override;

    AppState &state() const { return m_state; }

    // The sidebar reads these; only this view changes them.
    SidebarMode sidebarMode() const { return m_sidebar.mode; }
    double sidebarWidth() const { return m_sidebar.width; }
    bool showingNewProduct() const { return m_showingNewProduct; }
    void setShowingNewProduct(bool showing);

    // Ctrl+Alt+S and the toggle button.
    void toggleSidebar();
    // The actions of the resize handle.
    void sidebarHandleDoubleClicked();
    void dragSidebar(double translation);
    void endSidebarDrag();

    // In a test build, "--conectar-ia", "--ajustes-ia" and "--documentar"
    // (the last only with a product selected) open their sheets.
    static void applyLaunchArguments(AppState &state, const QStringList &arguments, bool testBuild);

    ContentPanel *contentPanel() const { return m_panel; }
    SidebarHandle *sidebarHandle() const { return m_handle; }
    // The width the sidebar takes now, part way through a slide.
    int shownSidebarWidth() const;
    bool isSliding() const { return m_slide.state() == QAbstractAnimation::Running; }
    const QList<SheetPresenter *> &presenters() const { return m_presenters; }
    ReviewTimer *reviewTimer() const { return m_review; }

Q_SIGNALS:
    void sidebarModeChanged();
    void sidebarWidthChanged();
    void showingNewProductChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applySidebar(const SidebarSettings &next, bool animated);
    void placeHandle();

    AppState &m_state;
    SidebarSettings m_sidebar;
    SidebarDrag m_drag;
    bool m_showingNewProduct = false;
    SidebarSlot *m_slot;
    QWidget *m_hiddenStrip;
    QVBoxLayout *m_column;
    ContentPanel *m_panel;
    SidebarHandle *m_handle;
    QVariantAnimation m_slide;
    QList<SheetPresenter *> m_presenters;
    ReviewTimer *m_review;
};

} // namespace tavorn
