/*
 * Builds the screen of one linked Figma file and keeps it in step with the state. Signals from the
 * state, the design data and the connections post a redraw; redraw() then takes a fresh
 * DesignFileModel, updates the bar and header in place, and keeps, updates or replaces the single
 * widget below them. The m_shown fields remember what that widget was made for, so a redraw that
 * changes nothing there leaves it standing. The first show starts the load, and a click in the
 * grid goes through the state's chosen frame before it comes back as a redraw.
 */
#include "design/DesignFileView.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "design/DesignState.h"
#include "design/FigmaClient.h"
#include "design/FrameDetail.h"
#include "design/FrameGrid.h"
#include "platform/DetachedTask.h"
#include "services/connections/ConnectionsState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Hairline.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/ScreenBar.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

// The bar, header and content layout must exist before the closing redraw(), which writes to their
// labels and spinner and adds the first content. That call is direct, so the screen has content
// without waiting for a signal.
DesignFileView::DesignFileView(AppState &state, const QString &fileKey, QWidget *parent)
    : QWidget(parent), m_state(state), m_fileKey(fileKey), m_redraw(this, [this] { redraw(); })
{
    setObjectName(u"designFile"_s);
    auto *column = Box::column(this, 0);
    column->addWidget(
        new ScreenBar(u"Diseño"_s, new SymbolView(u"paintbrush.pointed"_s, 12, Theme::textMuted), barActions(), this));
    column->addWidget(header());
    column->addWidget(new Hairline(this));
    m_contentLayout = Box::column(nullptr);
    column->addLayout(m_contentLayout, 1);

    // Posting matters because redraw() may delete the content at once. Opening a frame from the
    // grid changes the state while the grid's own signal is still running, and a direct redraw
    // would destroy the grid under it.
    const auto post = [this] { m_redraw.post(); };
    connect(&state.design(), &DesignState::designChanged, this, post);
    connect(&state.design(), &DesignState::designLoadingChanged, this, post);
    connect(&state.connections(), &ConnectionsState::figmaLoginChanged, this, post);
    connect(&state, &AppState::storeProductsChanged, this, post);
    connect(&state, &AppState::storePageListChanged, this, post);
    // m_choosing is up only while the grid's handler sets the frame, so a change that arrives at
    // another time counts as made elsewhere. A click on a grid card leaves the flag down;
    // DesignPanelSection::open() raises it.
    connect(&state, &AppState::designFrameChanged, this, [this] {
        if (!m_choosing)
            m_frameChosenElsewhere = true;
        m_redraw.post();
    });
    redraw();
}

// A frame already drawn here is forgotten, because redraw() has lowered the flag. One set from
// outside after the last redraw is kept: a panel tile sets the frame first and switches the screen
// next, so the new screen still finds it.
DesignFileView::~DesignFileView()
{
    // Leaving the screen forgets the frame, unless it was just chosen for
    // the screen that takes this one's place.
    if (!m_frameChosenElsewhere && m_state.designFrame())
        m_state.setDesignFrame(std::nullopt);
}

// Also sets m_spinner, which redraw() shows and hides. The row is made without a parent and handed
// to the ScreenBar by the constructor.
QWidget *DesignFileView::barActions()
{
    auto *actions = new QWidget;
    auto *row = Box::row(actions, 8);
    m_spinner = new Spinner(14, actions);
    m_spinner->setObjectName(u"loading"_s);
    row->addWidget(m_spinner);
    auto *reload = new StyledButton(QuietButtonStyle(), u"Actualizar"_s, actions);
    reload->setObjectName(u"reload"_s);
    reload->setToolTip(u"Volver a leer el archivo de Figma ahora"_s);
    connect(reload, &QAbstractButton::clicked, this, &DesignFileView::reload);
    row->addWidget(reload);
    auto *open = new StyledButton(QuietButtonStyle(), u"Abrir en Figma"_s, actions);
    open->setObjectName(u"openInFigma"_s);
    open->setToolTip(u"Abrir el archivo en Figma para editarlo"_s);
    // The chosen frame and the endpoints are read at the click, so the link follows the frame
    // chosen then, not the one present when the button was made.
    connect(open, &QAbstractButton::clicked, this, [this] {
        m_state.openURL(FigmaClient::fileURL(m_fileKey, m_state.designFrame(), m_state.design().endpoints()));
    });
    row->addWidget(open);
    auto *settings = new StyledButton(QuietButtonStyle(), u"Ajustes"_s, actions);
    settings->setObjectName(u"settings"_s);
    settings->setToolTip(u"Tu cuenta de Figma y los archivos del producto"_s);
    connect(settings, &QAbstractButton::clicked, this, [this] { m_state.sheets().setConnecting(Service::figma); });
    row->addWidget(settings);
    return actions;
}

// Made once with empty labels; redraw() fills them from the model and the header itself is not
// rebuilt.
QWidget *DesignFileView::header()
{
    auto *box = new QWidget(this);
    box->setObjectName(u"header"_s);
    auto *row = Box::row(box, 14, {28, 18, 28, 18});
    row->addWidget(new ServiceIcon(Service::figma, 40, box));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = makeLabel(QString(), {20, Theme::textStrong, QFont::DemiBold}, box);
    m_title->setObjectName(u"title"_s);
    texts->addWidget(m_title);
    m_subtitle = makeLabel(QString(), {12, Theme::textFaint}, box);
    m_subtitle->setObjectName(u"subtitle"_s);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    return box;
}

// Serves both the connect and the error notice, which differ only in words and action. Equal
// stretches above and below keep the column centred vertically, and `perform` lives in the
// button's connection, so it goes when the notice is deleted.
QWidget *DesignFileView::notice(const QString &text, const QString &action, std::function<void()> perform)
{
    auto *box = new QWidget(this);
    box->setObjectName(u"notice"_s);
    auto *outer = new QVBoxLayout(box);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(new ServiceIcon(Service::figma, 40, box), 0, Qt::AlignHCenter);
    QLabel *label = makeLabel(text, {0, Theme::textMuted}, box);
    label->setObjectName(u"noticeText"_s);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setMaximumWidth(380);
    column->addWidget(label, 0, Qt::AlignHCenter);
    auto *button = new StyledButton(QuietButtonStyle(true), action, box);
    button->setObjectName(u"noticeAction"_s);
    connect(button, &QAbstractButton::clicked, this, std::move(perform));
    column->addWidget(button, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
    return box;
}

// Qt sends a show event each time the widget reappears; m_loadStarted lets only the first one
// load.
void DesignFileView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    AppState &state = m_state;
    const QString key = m_fileKey;
    startDetached(
        this,
        [self = QPointer(this), &state, key]() -> QCoro::Task<void> {
            // The view may be destroyed while this waits, hence the copied key, the state taken by
            // reference and the QPointer. A screen left before the load ends does not mark the
            // file as seen.
            co_await state.design().loadDesign(key, false);
            if (self)
                state.design().markSeen(key);
        },
        logFailure(u"leer el archivo de Figma"_s));
}

// Passes true where the first show passes false, to read the file again even if it is fresh. It
// serves the bar's button and the error notice, and does not call markSeen() itself.
void DesignFileView::reload()
{
    startStateTask(m_state, m_state.design().loadDesign(m_fileKey, true));
}

// Deletes the old content immediately, so it must not run from inside one of that content's own
// handlers. m_grid is cleared because it may point at the widget just deleted.
void DesignFileView::replaceContent(QWidget *content)
{
    delete m_content;
    m_grid = nullptr;
    m_content = content;
    m_contentLayout->addWidget(content, 1);
}

void DesignFileView::redraw()
{
    m_redraw.done();
    m_frameChosenElsewhere = false;
    m_model = DesignFileModel::of(m_state, m_fileKey);
    m_title->setText(m_model.title);
    m_subtitle->setText(m_model.subtitle);
    m_spinner->setVisible(m_model.loading);

    // Holds the returned files in a local so that the iterator stays valid. A key not found there
    // gives no file and an empty comment list.
    const auto files = m_state.design().design();
    const auto found = files.constFind(m_fileKey);
    const std::optional<FigmaFile> file = found != files.cend() ? found->file : std::nullopt;
    const QList<FigmaComment> comments = found != files.cend() ? found->comments : QList<FigmaComment>();
    const std::optional<QString> frame = m_model.frame ? std::optional(m_model.frame->id) : std::nullopt;
    // m_shownContent starts empty, so the first redraw always builds something. The error counts
    // as well: when a failed refresh adds an error to a grid already shown, a new grid is made to
    // carry it.
    const bool same = m_shownContent == m_model.content && m_shownError == m_model.error;

    using Content = DesignFileModel::Content;
    switch (m_model.content) {
    case Content::connect:
        if (!same)
            replaceContent(notice(DesignFileModel::connectText(), u"Conectar"_s,
                                  [this] { m_state.sheets().setConnecting(Service::figma); }));
        break;
    case Content::error:
        if (!same)
            replaceContent(notice(m_model.error.value_or(QString()), u"Reintentar"_s, [this] { reload(); }));
        break;
    case Content::loading:
        // The box is kept for as long as the loading state lasts, so further redraws do not swap a
        // turning spinner for a new one.
        if (!same) {
            auto *box = new QWidget(this);
            auto *centre = new QVBoxLayout(box);
            centre->addWidget(new Spinner(24, box), 0, Qt::AlignCenter);
            replaceContent(box);
        }
        break;
    case Content::grid:
        if (!same || !m_grid) {
            auto *grid = new FrameGrid(m_state, m_fileKey, this);
            grid->setObjectName(u"grid"_s);
            replaceContent(grid);
            // Must follow replaceContent(), which clears m_grid. In the other order the pointer
            // would be lost and the next redraw would build the grid again.
            m_grid = grid;
            connect(grid, &FrameGrid::frameOpened, this, [this](const QString &id) {
                m_choosing = true;
                m_state.setDesignFrame(id);
                m_choosing = false;
            });
            // Relies on DesignFileModel::of() choosing the grid only when the state holds the
            // file; the frame case below relies in the same way on the model's frame.
            grid->setFile(*file, m_model.error);
        } else if (m_shownFile != file) {
            // Only one of these updates runs, with the file tested before the comments. If neither
            // differs, the redraw may still come from a picture or a seen mark, so the pictures
            // are refreshed and the cards stay.
            m_grid->setFile(*file, m_model.error);
        } else if (m_shownComments != comments) {
            m_grid->rebuildCards();
        } else {
            m_grid->refreshPictures();
        }
        break;
    case Content::frame:
        // Compares frames by id: going from one frame to another builds a new detail, while new
        // comments on the same frame leave the present one in place.
        if (!same || m_shownFrame != frame)
            replaceContent(new FrameDetail(m_state, m_fileKey, *m_model.frame, this));
        break;
    }
    // Stored last, since the comparisons above need the values of the previous redraw.
    m_shownContent = m_model.content;
    m_shownError = m_model.error;
    m_shownFile = file;
    m_shownComments = comments;
    m_shownFrame = frame;
}

} // namespace tavorn
