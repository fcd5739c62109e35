/*
 * Shows the welcome one page at a time above a fixed footer, and slides from one page to the next.
 * The current index is the centre of it: dots, buttons and keys all lead to go, which builds the
 * new page, updates the footer and starts the slide, while finishTransition clears up after it.
 * Only the current page is kept, plus the one leaving during a slide. Closing is left to
 * WelcomeState, as is the checkbox's value, so the view holds no settings itself.
 */
#include "start/WelcomeView.h"

#include "app/AppState.h"
#include "app/LaunchArguments.h"
#include "start/WelcomeState.h"
#include "ui/style/AppIcon.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedFace.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int transitionMs = 250;
constexpr int viewWidth = 560;

// One step dot: a wide accent capsule for the page shown, a small one in
// the strong border colour for the others.
class StepDot final : public QAbstractButton
{
public:
    StepDot(int index, int count, QWidget *parent) : QAbstractButton(parent)
    {
        // The index counts from 0 and the text from 1, so the first of four dots reads "Paso 1 de
        // 4".
        const QString help = u"Paso %1 de %2"_s.arg(index + 1).arg(count);
        setToolTip(help);
        setAccessibleName(help);
        setCursor(Qt::PointingHandCursor);
        setCheckable(false);
        // Keeps the dots out of the tab order and stops a click on one from moving the keyboard
        // focus.
        setFocusPolicy(Qt::NoFocus);
    }

    // Also gives the dot its size, which the constructor does not set; refreshFooter calls this
    // for each dot before the view is first shown.
    void setCurrent(bool current)
    {
        m_current = current;
        setFixedSize(current ? 18 : 6, 6);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(m_current ? Theme::accent : Theme::borderStrong));
        // A radius of 3 is half the height of 6, so the small dot comes out as a circle and the
        // wide one with fully round ends.
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }

private:
    bool m_current = false;
};

// A square of `side` points on a rounded face with a symbol centred in it.
QWidget *symbolTile(const QString &symbol, double symbolSize, ColorPair symbolColour, int side,
                    RoundedFace::Paint paint, QWidget *parent)
{
    auto *face = new RoundedFace(paint, parent);
    face->setFixedSize(side, side);
    auto *layout = Box::column(face);
    layout->addWidget(new SymbolView(symbol, symbolSize, symbolColour, face), 0, Qt::AlignCenter);
    return face;
}

// The footer's top edge: a 1-point line in the strong border colour.
class FooterBar final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, 0, width(), 1), Theme::color(Theme::borderStrong));
    }
};

} // namespace

WelcomeView::WelcomeView(AppState &state, int initialStep, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_steps(WelcomeStep::all()),
      m_step(std::clamp(initialStep, 0, int(m_steps.size()) - 1))
{
    setObjectName(u"welcome"_s);
    auto *column = Box::column(this, 0);
    m_pageArea = new QWidget(this);
    m_pageArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Pages are placed by hand and not by a layout, because a slide has to move them freely. The
    // filter is what keeps the page at rest in step with the area's size.
    m_pageArea->installEventFilter(this);
    column->addWidget(m_pageArea, 1);
    QWidget *bottom = footer();
    column->addWidget(bottom);
    // 560 by 460, taller only where a larger text size needs it, so no page
    // is cut at the bottom.
    setFixedSize(viewWidth, std::max(460, tallestPage() + bottom->sizeHint().height()));
    // The area may not have its final size yet; the resize that the layout causes later corrects
    // the page through eventFilter.
    m_page = page(m_steps.at(m_step));
    refreshFooter();

    // Shortcuts of the window, so that a focused button does not take them.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &WelcomeView::pressedEscape);
    // Return is the main key and Enter the one on the numeric keypad; Qt treats them as different
    // keys.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
        new QShortcut(QKeySequence(key), this, this, &WelcomeView::pressedReturn);
}

int WelcomeView::launchStep()
{
    return WelcomeStep::initialIndex(LaunchArguments::welcomeStep(), int(WelcomeStep::all().size()));
}

void WelcomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setting can change between the building of the view and its showing, so it is read
    // again. If this flips the box, toggled only writes back the value just read.
    m_hidden->setChecked(m_state.welcome().welcomeHidden());
}

bool WelcomeView::eventFilter(QObject *watched, QEvent *event)
{
    // During a slide the animation owns the page's position, and setting the geometry here would
    // make it jump. A resize in that time is caught up by finishTransition.
    if (watched == m_pageArea && event->type() == QEvent::Resize && m_page && !isAnimating())
        m_page->setGeometry(pageRect(m_page));
    return QWidget::eventFilter(watched, event);
}

void WelcomeView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::color(Theme::panel));
}

bool WelcomeView::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void WelcomeView::go(int index)
{
    index = std::clamp(index, 0, stepCount() - 1);
    // Covers a click on the dot of the page already shown, which would otherwise slide a page over
    // its own copy.
    if (index == m_step)
        return;
    // Settles a slide still running, so that quick clicks never leave more than two pages alive
    // and the page now leaving starts from its resting place.
    finishTransition();
    m_step = index;
    QWidget *leaving = m_page;
    m_leaving = leaving;
    QWidget *coming = page(m_steps.at(m_step));
    m_page = coming;
    // The footer changes at the start of the slide, so its buttons already act on the new index
    // while the pages move.
    refreshFooter();

    const QRect area = pageRect(coming);
    auto *group = new QParallelAnimationGroup(this);
    // Gives a widget its starting position and opacity, and adds both animations to the group so
    // that they run together. The widget owns the fade effect and the group owns the animations,
    // so neither needs deleting by hand.
    const auto slide = [group](QWidget *widget, QPoint from, QPoint to, qreal fromOpacity, qreal toOpacity) {
        auto *fade = new QGraphicsOpacityEffect(widget);
        fade->setOpacity(fromOpacity);
        widget->setGraphicsEffect(fade);
        widget->move(from);
        auto *move = new QPropertyAnimation(widget, "pos", group);
        move->setStartValue(from);
        move->setEndValue(to);
        move->setEasingCurve(QEasingCurve::InOutQuad);
        move->setDuration(transitionMs);
        auto *opacity = new QPropertyAnimation(fade, "opacity", group);
        opacity->setStartValue(fromOpacity);
        opacity->setEndValue(toOpacity);
        opacity->setEasingCurve(QEasingCurve::InOutQuad);
        opacity->setDuration(transitionMs);
        group->addAnimation(move);
        group->addAnimation(opacity);
    };
    // At a width of 560 the new page moves from x 560 to 0 while the old one goes from 0 to -560.
    // The direction is the same for a step back.
    coming->setGeometry(area.translated(area.width(), 0));
    slide(coming, QPoint(area.width(), 0), QPoint(0, 0), 0, 1);
    if (leaving)
        slide(leaving, QPoint(0, 0), QPoint(-area.width(), 0), 1, 0);
    // Handles a slide that runs to its end; one cut short by stop does not emit finished, which is
    // why go calls finishTransition itself.
    connect(group, &QAbstractAnimation::finished, this, &WelcomeView::finishTransition);
    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

int WelcomeView::tallestPage()
{
    int tallest = 0;
    for (const WelcomeStep &step : m_steps) {
        // Each page is built only to be measured, and the pointer deletes it at the end of its
        // turn. The page area must exist by now, since page uses it as the parent.
        const std::unique_ptr<QWidget> measured(page(step));
        tallest = std::max(tallest, measured->heightForWidth(viewWidth));
    }
    return tallest;
}

QRect WelcomeView::pageRect(QWidget *page) const
{
    // A page taller than the area keeps its height and is clipped.
    const int width = m_pageArea->width();
    // With an area 400 high, a page that needs 350 is stretched to 400, and one that needs 430
    // stays at 430.
    return QRect(0, 0, width, std::max(m_pageArea->height(), page->heightForWidth(width)));
}

// Brings the view to rest whether a slide has ended, was cut short or never ran, so it can be
// called at any time once the view is built.
void WelcomeView::finishTransition()
{
    if (m_animation)
        m_animation->stop(); // deletes it
    // Deleted later and not at once, because this can run inside the animation's own signal while
    // that page is one of its targets.
    if (m_leaving)
        m_leaving->deleteLater();
    m_leaving.clear();
    if (m_page) {
        // Removing the effect deletes it and lets the page paint directly again. The geometry then
        // puts a page stopped halfway in its final place.
        m_page->setGraphicsEffect(nullptr);
        m_page->setGeometry(pageRect(m_page));
    }
}

QWidget *WelcomeView::page(const WelcomeStep &step)
{
    auto *page = new QWidget(m_pageArea);
    auto *column = Box::column(page, 0, {40, 40, 40, 0});
    if (step.showsAppIcon) {
        auto *icon = new QLabel(page);
        // The pixmap is asked for with the screen's pixel ratio so that it stays sharp at 64
        // points on dense screens.
        icon->setPixmap(AppIcon::pixmap(64, devicePixelRatioF()));
        icon->setFixedSize(64, 64);
        column->addWidget(icon, 0, Qt::AlignLeft);
    } else {
        column->addWidget(
            symbolTile(step.symbol, 26, Theme::accent, 56, {Theme::accent, 0.14, std::nullopt, 1, 14}, page), 0,
            Qt::AlignLeft);
    }
    column->addSpacing(22);
    QLabel *title = wrappedLabel(step.title, 24, QFont::Bold, Theme::textStrong, page);
    title->setObjectName(u"welcomeTitle"_s);
    column->addWidget(title);
    column->addSpacing(8);
    column->addWidget(wrappedLabel(step.text, 14, QFont::Normal, Theme::textMuted, page));
    column->addSpacing(22);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(14);
    for (const WelcomeStep::Row &row : step.rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        // Aligned to the top, so the icon stays beside the row's title when the text below wraps
        // over several lines.
        line->addWidget(rowIcon(row, page), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(wrappedLabel(row.title, 13, QFont::DemiBold, Theme::textStrong, page));
        texts->addWidget(wrappedLabel(row.text, 12.5, QFont::Normal, Theme::textMuted, page));
        line->addLayout(texts, 1);
        rows->addLayout(line);
    }
    column->addLayout(rows);
    // Takes up the height left over on shorter pages, which keeps the content at the top.
    column->addStretch(1);
    page->setGeometry(pageRect(page));
    // A child created after its parent is on screen stays hidden until it is shown, as happens
    // with each page that go builds.
    page->show();
    return page;
}

QWidget *WelcomeView::rowIcon(const WelcomeStep::Row &row, QWidget *parent)
{
    // Logo and symbol tile are both 26 wide, so the texts of a page line up whichever kind its
    // rows use.
    if (row.service) {
        auto *icon = new ServiceIcon(*row.service, 26, parent);
        icon->setFixedSize(26, 26);
        return icon;
    }
    return symbolTile(row.symbol, 13, Theme::textBody, 26, {Theme::raised, 1, std::nullopt, 1, 7}, parent);
}

QWidget *WelcomeView::footer()
{
    auto *bar = new FooterBar(this);
    auto *row = Box::row(bar, 12, {24, 16, 24, 16});
    m_hidden = new QCheckBox(u"No volver a mostrar"_s, bar);
    m_hidden->setObjectName(u"hideWelcome"_s);
    m_hidden->setToolTip(u"Si lo marcas, la bienvenida no sale al abrir Tavorn; sigue en el menú de tu cuenta"_s);
    followTheme(m_hidden, [box = m_hidden] {
        box->setFont(Theme::font(12));
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textMuted));
        box->setPalette(palette);
    });
    // Set before the connection is made, so that loading the value does not write it back to the
    // settings.
    m_hidden->setChecked(m_state.welcome().welcomeHidden());
    connect(m_hidden, &QCheckBox::toggled, this, [this](bool hidden) { m_state.welcome().setWelcomeHidden(hidden); });
    row->addWidget(m_hidden);
    row->addStretch(1);
    auto *dots = new QHBoxLayout;
    dots->setSpacing(6);
    for (int i = 0; i < stepCount(); ++i) {
        auto *dot = new StepDot(i, stepCount(), bar);
        dot->setObjectName(u"dot%1"_s.arg(i + 1));
        // The loop index is captured by value: each dot keeps its own target page, and its place
        // in m_dots matches that index, which refreshFooter relies on.
        connect(dot, &QAbstractButton::clicked, this, [this, i] { go(i); });
        dots->addWidget(dot, 0, Qt::AlignVCenter);
        m_dots.append(dot);
    }
    row->addLayout(dots);
    row->addStretch(1);
    // Both buttons start without text because it depends on the page; refreshFooter fills them in.
    m_back = new StyledButton(QuietButtonStyle(false), QString(), bar);
    m_back->setObjectName(u"welcomeBack"_s);
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        // On the first page there is nothing to go back to, so the button skips the welcome,
        // matching the label refreshFooter gives it.
        if (m_step < 1)
            m_state.welcome().finishWelcome();
        else
            go(m_step - 1);
    });
    row->addWidget(m_back);
    m_forward = new StyledButton(QuietButtonStyle(true), QString(), bar);
    m_forward->setObjectName(u"welcomeForward"_s);
    connect(m_forward, &QAbstractButton::clicked, this, &WelcomeView::pressedReturn);
    row->addWidget(m_forward);
    return bar;
}

void WelcomeView::refreshFooter()
{
    // The cast holds because footer puts nothing but StepDot objects in the list.
    for (int i = 0; i < m_dots.size(); ++i)
        static_cast<StepDot *>(m_dots.at(i))->setCurrent(i == m_step);
    const bool first = m_step < 1;
    m_back->setText(first ? u"Saltar"_s : u"Atrás"_s);
    m_back->setAccessibleName(m_back->text());
    m_back->setToolTip(first ? u"Cerrar la bienvenida (sigue en el menú de tu cuenta)"_s : u"Paso anterior"_s);
    // With four pages, index 0 shows "Saltar" and "Siguiente", and index 3 shows "Atrás" and
    // "Empezar", since 3 + 1 equals the count.
    const bool last = m_step + 1 == stepCount();
    m_forward->setText(last ? u"Empezar"_s : u"Siguiente"_s);
    m_forward->setAccessibleName(m_forward->text());
    m_forward->setToolTip(last ? u"Empezar a usar Tavorn"_s : u"Siguiente paso"_s);
    // The new texts differ in length, so the layout has to ask both buttons for their size again.
    m_back->updateGeometry();
    m_forward->updateGeometry();
}

// Escape closes the welcome only where the back button reads "Saltar"; on later pages it does
// nothing.
void WelcomeView::pressedEscape()
{
    if (m_step < 1)
        m_state.welcome().finishWelcome();
}

// Shared by the forward button and both Return keys, so they cannot drift apart: the last page
// closes the welcome and the others move on by one.
void WelcomeView::pressedReturn()
{
    if (m_step + 1 == stepCount())
        m_state.welcome().finishWelcome();
    else
        go(m_step + 1);
}

} // namespace tavorn
