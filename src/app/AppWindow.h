#pragma once

#include <QMainWindow>
#include <QPointer>

namespace tavorn {

class AppMenus;
class AppState;
class RootView;
class Updates;

// The one window, "main": the root view under the menus, with the badge of
// a test build over its bottom-right corner. A change of the text size
// builds the content anew, so every size is taken again.
class AppWindow final : public QMainWindow
{
    Q_OBJECT
public:
    AppWindow(AppState &state, Updates &updates, bool testBuild, QWidget *parent = nullptr);

    static QString title(bool testBuild);

    RootView *rootView() const;
    AppMenus *menus() const { return m_menus; }

    // Brings the window to the front, also over another application's.
    void bringToFront() { bringToFrontWith({}); }
    // The same with the activation token of the click that asked for it
    // (a notification's), which a window manager may need to let it come.
    void bringToFrontWith(const QString &activationToken);

Q_SIGNALS:
    void shown();
    void closed();
    void quitRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void rebuildContent();

    AppState &m_state;
    bool m_testBuild;
    bool m_wasShown = false;
    QWidget *m_content;
    QPointer<RootView> m_root;
    AppMenus *m_menus;
};

} // namespace tavorn
