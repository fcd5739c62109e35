#pragma once

#include "app/RootContent.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tavorn {

class AppState;
class SheetPresenter;
class SheetRequests;

// The window's content, one screen per session phase: the wait for the
// first download (or its offline and failure screens), the sign-in screen,
// the first-product card, or the main window. The confirmation of unsent
// changes at sign-out belongs here: "Cerrar sesión" is on several screens,
// and so does the welcome, which covers the first-product card as well as
// the main window. So do the AI settings the first-product card's engine
// line opens, and the access of other AIs they lead to.
class RootView final : public QWidget
{
    Q_OBJECT
public:
    explicit RootView(AppState &state, QWidget *parent = nullptr);

    const RootContent &content() const { return m_content; }
    QWidget *screen() const { return m_screen; }
    SheetPresenter *signOutConfirmation() const { return m_signOutConfirmation; }
    SheetPresenter *welcome() const { return m_welcome; }

private:
    void follow();
    void showEvent(QShowEvent *event) override;
    QWidget *makeScreen();
    QWidget *progress();
    QWidget *firstDownloadFailed(const QString &title, const QString &message);
    QWidget *firstProduct();
    void presentOverFirstProduct(const QString &name, const bool &(SheetRequests::*shown)() const,
                                 void (SheetRequests::*setShown)(const bool &), void (SheetRequests::*changed)(),
                                 QWidget *(*content)(AppState &));

    AppState &m_state;
    RootContent m_content;
    bool m_shown = false;
    QPointer<QWidget> m_screen;
    SheetPresenter *m_signOutConfirmation;
    SheetPresenter *m_welcome;
    QList<SheetPresenter *> m_firstProductSheets;
};

} // namespace tavorn
