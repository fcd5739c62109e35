#pragma once

#include <QObject>

namespace tavorn {

class AppState;
class AppWindow;

// What the desktop keeps between runs: the window's size and position, and
// the product and page that were open, in the user defaults
// ("window.geometry", "restore.productID", "restore.pageID"). The geometry
// is put back at once; the selection by restoreSelection() before the
// session starts, and it stays only where the store still has it.
class StateRestoration final : public QObject
{
    Q_OBJECT
public:
    StateRestoration(AppWindow &window, AppState &state);

    void restoreSelection();

    static inline const QString geometryKey = QStringLiteral("window.geometry");
    static inline const QString productKey = QStringLiteral("restore.productID");
    static inline const QString pageKey = QStringLiteral("restore.pageID");

private:
    void saveGeometry();
    void saveSelection();

    AppWindow &m_window;
    AppState &m_state;
    bool m_restoring = false;
};

} // namespace tavorn
