#pragma once

#include "app/RootContent.h"

#include <QPointer>
#include <QWidget>

namespace tavorn {

class AppState;

// The window's content, one screen per session phase: the wait for the
// first download (or its offline and failure screens), the sign-in screen,
// the first-product card, or the main window.
class RootView final : public QWidget
{
    Q_OBJECT
public:
    explicit RootView(AppState &state, QWidget *parent = nullptr);

    const RootContent &content() const { return m_content; }
    QWidget *screen() const { return m_screen; }

private:
    void follow();
    QWidget *makeScreen();
    QWidget *progress();
    QWidget *firstDownloadFailed(const QString &title, const QString &message);
    QWidget *firstProduct();

    AppState &m_state;
    RootContent m_content;
    bool m_shown = false;
    QPointer<QWidget> m_screen;
};

} // namespace tavorn
