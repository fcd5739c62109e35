/*
 * Shows the start of the account's e-mail address in a round button and builds the account menu on
 * each click. Menu entries read the state while the menu is built, so ticks and the address are
 * those of that moment, and a chosen entry calls back into the same AppState or its user defaults.
 * The badge keeps no copy of the address: it reads it when painting, so a changed e-mail needs
 * just a repaint and a new tool tip.
 */
#include "ui/window/AccountMenu.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "home/VisitsState.h"
#include "platform/Text.h"
#include "start/WelcomeState.h"
#include "ui/style/Appearance.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/TextSize.h"
#include "ui/style/Theme.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace AccountMenuModel {

// Upper-casing comes after the cut, so a letter whose capital is two letters can widen the result:
// "lu…" gives "LU", but "ß" counts as one and becomes "SS".
QString initials(const QString &email)
{
    return Text::leftGraphemes(email, 2).toUpper();
}

QString help(const QString &email)
{
    return email + u" · sincronizar o cerrar sesión"_s;
}

} // namespace AccountMenuModel

namespace {

// The initials on a circle of Theme::borderStrong.
class InitialsBadge final : public QWidget
{
public:
    // Holds the state by reference, so the state must outlive the badge.
    InitialsBadge(const AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
    {
        setFixedSize(22, 22);
        // The badge lies over the button, so mouse events pass through it to the button, which
        // handles the click.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::borderStrong));
        painter.drawEllipse(QRectF(rect()));
        painter.setFont(Theme::font(10, QFont::DemiBold));
        // Text is drawn with the pen, which was switched off to give the circle no outline, so it
        // needs a colour again here.
        painter.setPen(Theme::color(Theme::text));
        painter.drawText(rect(), Qt::AlignCenter, AccountMenuModel::initials(m_state.email()));
    }

private:
    const AppState &m_state;
};

} // namespace

AccountMenu::AccountMenu(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_button(new StyledButton(LinkButtonStyle(), QString(), this))
{
    auto *outer = Box::row(this);
    outer->addWidget(m_button);
    auto *content = Box::row(m_button);
    auto *badge = new InitialsBadge(state, m_button);
    content->addWidget(badge);
    m_button->setAccessibleName(u"Cuenta"_s);
    // The button stores its tool tip, so that has to be set again, while the badge looks up the
    // address at its next paint. Run once now for the first address, then on each change.
    auto refresh = [this, badge] {
        m_button->setToolTip(AccountMenuModel::help(m_state.email()));
        badge->update();
    };
    refresh();
    connect(&state, &AppState::emailChanged, this, refresh);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        QMenu *menu = buildMenu();
        // Opens upwards, with a gap of 4 pixels. The menu has no final size before it is shown, so
        // its size hint gives the height: with the button's top at y 700 and a hint of 300, the
        // menu starts at 396 and ends at 696.
        menu->popup(m_button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height() + 4));
    });
}

// Replaces the menu built before, if it still exists. A closed menu deletes itself, and the
// QPointer then turns null, so the check below doesn't touch a dead one.
QMenu *AccountMenu::buildMenu()
{
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu *menu = m_menu;
    // A reference to the AppState itself, so the lambdas that capture it stay valid after this
    // method has returned.
    AppState &state = m_state;

    menu->addAction(state.email())->setEnabled(false);
    connect(menu->addAction(u"Sincronizar ahora"_s), &QAction::triggered, this,
            [&state] { startStateTask(state, state.sync()); });
    connect(menu->addAction(u"Ajustes de IA…"_s), &QAction::triggered, this,
            [&state] { state.sheets().setShowingAISettings(true); });
    connect(menu->addAction(u"Conecta Tavorn con tu IA…"_s), &QAction::triggered, this,
            [&state] { state.sheets().setShowingAgentAccess(true); });
    connect(menu->addAction(u"Bienvenida a Tavorn"_s), &QAction::triggered, this,
            [&state] { state.welcome().setShowingWelcome(true); });
    QAction *notifications = menu->addAction(u"Avisos del escritorio"_s);
    notifications->setCheckable(true);
    // Ticked before the connection is made: the other way round, setting the tick would fire
    // toggled and write the setting back each time the menu is built.
    notifications->setChecked(state.visits().notificationsEnabled());
    connect(notifications, &QAction::toggled, this, [&state](bool on) { state.visits().setNotifications(on); });

    UserDefaults &defaults = state.defaults();
    QMenu *appearance = menu->addMenu(u"Apariencia"_s);
    // A QActionGroup is exclusive by default, so ticking one choice unticks the one before.
    auto *appearances = new QActionGroup(appearance);
    // With nothing stored, the default-constructed choice is ticked. A stored value that matches
    // no case leaves them all unticked.
    const QString storedAppearance = defaults.string(Appearance::key()).value_or(Appearance().rawValue());
    for (const Appearance choice : Appearance::allCases()) {
        QAction *action = appearance->addAction(choice.title());
        action->setCheckable(true);
        action->setChecked(storedAppearance == choice.rawValue());
        appearances->addAction(action);
        const QString value = choice.rawValue();
        // Listens to triggered, not toggled, so the choice that the group unticks doesn't write
        // its own value too. The value is captured by copy because the loop's variables are gone
        // by then.
        connect(action, &QAction::triggered, this, [&defaults, value] { defaults.setValue(Appearance::key(), value); });
    }
    QMenu *textSize = menu->addMenu(u"Tamaño del texto"_s);
    auto *sizes = new QActionGroup(textSize);
    // Same pattern as the appearance above, under the text size's own key.
    const QString storedSize = defaults.string(TextSize::key()).value_or(TextSize().rawValue());
    for (const TextSize choice : TextSize::allCases()) {
        QAction *action = textSize->addAction(choice.title());
        action->setCheckable(true);
        action->setChecked(storedSize == choice.rawValue());
        sizes->addAction(action);
        const QString value = choice.rawValue();
        connect(action, &QAction::triggered, this, [&defaults, value] { defaults.setValue(TextSize::key(), value); });
    }
    menu->addSeparator();
    connect(menu->addAction(u"Cerrar sesión"_s), &QAction::triggered, this,
            [&state] { startStateTask(state, state.signOut(false)); });
    return menu;
}

} // namespace tavorn
