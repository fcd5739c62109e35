#include "ui/window/MainView.h"

#include "app/AppState.h"
#include "app/LaunchArguments.h"
#include "app/SheetRequests.h"
#include "backend/TestBuild.h"
#include "pm/ReviewTimer.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/Theme.h"
#include "ui/window/ContentPanel.h"
#include "ui/window/MainWindowSheets.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarHandle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace tavorn {

// Holds the sidebar at the leading edge. While the sidebar slides in or out
// it keeps its own width and is pushed past the leading edge; between two
// shown modes it takes the slot's width.
class SidebarSlot final : public QWidget
{
public:
    explicit SidebarSlot(QWidget *parent) : QWidget(parent) { }

    void setSidebar(QWidget *sidebar) { m_sidebar = sidebar; }
    void setInnerWidth(int width)
    {
        m_innerWidth = width;
        place();
    }

    // As tall as the sidebar needs, so a short window squeezes no footer;
    // any width, so the slot can slide.
    QSize minimumSizeHint() const override { return {0, m_sidebar ? m_sidebar->minimumSizeHint().height() : 0}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *event) override
    {
        // The sidebar's needs changed; the slot has no layout to pass it on,
        // and passes on only the height, all its own hint takes: a new text
        // in the sidebar lays out no more than the sidebar.
        if (event->type() == QEvent::LayoutRequest && std::exchange(m_height, minimumSizeHint().height()) != m_height)
            updateGeometry();
        return QWidget::event(event);
    }

private:
    void place()
    {
        if (!m_sidebar)
            return;
        const int inner = std::max(width(), m_innerWidth);
        m_sidebar->setGeometry(width() - inner, 0, inner, height());
    }

    QWidget *m_sidebar = nullptr;
    int m_innerWidth = 0;
    // The sidebar's height last passed on.
    int m_height = -1;
};

namespace {

// The sidebar shows its rail in icons mode and asks this view for the
// new-product form.
QWidget *makeSidebar(AppState &state, MainView &view, QWidget *parent)
{
    auto *sidebar = new Sidebar(state, parent);
    auto followMode = [sidebar, &view] {
        sidebar->setFace(view.sidebarMode() == SidebarMode::icons ? Sidebar::Face::rail : Sidebar::Face::full);
    };
    followMode();
    QObject::connect(&view, &MainView::sidebarModeChanged, sidebar, followMode);
    QObject::connect(sidebar, &Sidebar::newProductRequested, &view, [&view] { view.setShowingNewProduct(true); });
    return sidebar;
}

} // namespace

MainView::MainView(AppState &state, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_sidebar(SidebarSettings::load(state.defaults())),
      m_slot(new SidebarSlot(this)),
      m_hiddenStrip(new QWidget(this)),
      m_column(new QVBoxLayout),
      m_panel(new ContentPanel(state, this)),
      m_handle(new SidebarHandle(this))
{
    // The smallest the app's window leaves it, below its menu bar: the
    // sidebar's footer and the panel are laid out for no less.
    setMinimumSize(820, 480);
    // The paint event fills the whole view: no background under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *row = Box::row(this, 0);
    row->addWidget(m_slot);
    m_column->setSpacing(0);
    m_hiddenStrip->setFixedHeight(30);
    m_column->addWidget(m_hiddenStrip);
    m_column->addWidget(m_panel, 1);
    row->addLayout(m_column, 1);

    m_slot->setSidebar(makeSidebar(state, *this, m_slot));

    m_slide.setDuration(slideMs);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_slot->setFixedWidth(value.toInt());
        placeHandle();
    });
    connect(&m_slide, &QVariantAnimation::finished, this, [this] {
        m_slot->setInnerWidth(0);
        m_slot->setVisible(m_sidebar.mode != SidebarMode::hidden);
    });

    connect(m_panel, &ContentPanel::toggleRequested, this, &MainView::toggleSidebar);
    connect(m_handle, &SidebarHandle::dragChanged, this, &MainView::dragSidebar);
    connect(m_handle, &SidebarHandle::dragEnded, this, &MainView::endSidebarDrag);
    connect(m_handle, &SidebarHandle::doubleClicked, this, &MainView::sidebarHandleDoubleClicked);

    auto *toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), this);
    toggle->setContext(Qt::WindowShortcut);
    connect(toggle, &QShortcut::activated, this, &MainView::toggleSidebar);
    auto *requestChange = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), this);
    requestChange->setContext(Qt::WindowShortcut);
    connect(requestChange, &QShortcut::activated, this, [this] {
        if (m_state.selectedProduct())
            m_state.sheets().setShowingRequestChange(true);
    });

    // Ctrl+K belongs to the search button of the sidebar's footer: it opens
    // the page search only while the full sidebar shows.

    m_presenters = attachMainWindowSheets(*this, state);
    m_review = new ReviewTimer(state, ReviewSteps::of(state), this);

    applySidebar(m_sidebar, false);
}

MainView::~MainView() = default;

void MainView::setShowingNewProduct(bool showing)
{
    if (m_showingNewProduct == showing)
        return;
    m_showingNewProduct = showing;
    Q_EMIT showingNewProductChanged();
}

void MainView::toggleSidebar()
{
    SidebarSettings next = m_sidebar;
    next.mode = m_sidebar.mode.toggled();
    applySidebar(next, true);
}

void MainView::sidebarHandleDoubleClicked()
{
    SidebarSettings next = m_sidebar;
    next.mode = m_sidebar.mode.doubleClicked();
    applySidebar(next, true);
}

void MainView::dragSidebar(double translation)
{
    applySidebar(m_drag.change(m_sidebar, translation), false);
}

void MainView::endSidebarDrag()
{
    m_drag.end();
}

int MainView::shownSidebarWidth() const
{
    return m_slot->isVisible() ? m_slot->width() : 0;
}

void MainView::applySidebar(const SidebarSettings &next, bool animated)
{
    const SidebarSettings previous = m_sidebar;
    m_sidebar = next;
    m_sidebar.save(m_state.defaults());

    const bool hidden = next.mode == SidebarMode::hidden;
    const int target = int(std::lround(next.shownWidth()));
    m_hiddenStrip->setVisible(hidden);
    m_column->setContentsMargins(hidden ? 8 : 0, hidden ? 0 : 8, 8, 8);
    m_handle->setSidebarHidden(hidden);
    m_panel->setSidebarMode(next.mode);

    m_slide.stop();
    const int from = shownSidebarWidth();
    if (animated && isVisible() && from != target) {
        // Sliding in or out keeps the sidebar at its shown width.
        const bool slides = previous.mode == SidebarMode::hidden || hidden;
        m_slot->setInnerWidth(slides ? int(std::lround(hidden ? previous.shownWidth() : next.shownWidth())) : 0);
        m_slot->setFixedWidth(from);
        m_slot->show();
        m_slide.setStartValue(from);
        m_slide.setEndValue(target);
        m_slide.start();
    } else {
        m_slot->setInnerWidth(0);
        m_slot->setFixedWidth(target);
        m_slot->setVisible(!hidden);
    }
    placeHandle();

    if (previous.mode != next.mode)
        Q_EMIT sidebarModeChanged();
    if (previous.width != next.width)
        Q_EMIT sidebarWidthChanged();
}

void MainView::placeHandle()
{
    const int seam = shownSidebarWidth();
    // While hidden the strip lies centred on the panel's leading edge.
    const int shift = m_sidebar.mode == SidebarMode::hidden ? 8 : 0;
    m_handle->setGeometry(seam + shift - SidebarHandle::stripWidth / 2, 0, SidebarHandle::stripWidth, height());
    m_handle->raise();
}

void MainView::applyLaunchArguments(AppState &state, const QStringList &arguments, bool testBuild)
{
    if (LaunchArguments::has(arguments, LaunchArguments::connectAI, testBuild))
        state.sheets().setShowingAgentAccess(true);
    if (LaunchArguments::has(arguments, LaunchArguments::aiSettings, testBuild))
        state.sheets().setShowingAISettings(true);
    if (LaunchArguments::has(arguments, LaunchArguments::documentWithAI, testBuild) && state.selectedProduct())
        state.sheets().setShowingDocumentWithAI(true);
}

void MainView::paintEvent(QPaintEvent *event)
{
    // The content panel's flat inside covers what is under it: a change in
    // the panel fills the window's colour around it alone.
    QRegion uncovered = event->region();
    if (m_panel->isVisible())
        uncovered -= m_panel->flatInside().translated(m_panel->pos());
    QPainter painter(this);
    const QColor fill = Theme::color(Theme::window);
    for (const QRect &part : uncovered)
        painter.fillRect(part, fill);
}

void MainView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeHandle();
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    applyLaunchArguments(m_state, QCoreApplication::arguments(), TestBuild::isActive());
    // Requests made before the window appeared are presented now.
    for (SheetPresenter *presenter : std::as_const(m_presenters))
        presenter->refresh();
    if (!m_review->isRunning())
        m_review->start();
    placeHandle();
}

} // namespace tavorn
