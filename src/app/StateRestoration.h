#pragma once

#include <QObject>

namespace tavorn {

using namespace Qt::StringLiterals;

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

    static inline const QString geometryKey = u"window.geometry"_s;
    static inline const QString productKey = u"restore.productID"_s;
    static inline const QString pageKey = u"restore.pageID"_s;

private:
    void saveGeometry();
    void saveSelection();

    AppWindow &m_window;
    AppState &m_state;
    bool m_restoring = false;
};

} // namespace tavorn
