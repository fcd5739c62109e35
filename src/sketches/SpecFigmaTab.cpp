/*
 * Shows the Figma frames found for a spec's code as a scrolling grid of clickable cards, or a
 * notice when there are none to show. Changes of the design, the products, the selection or the
 * code post a redraw; redraw() then derives a fresh SpecFigmaTabModel from the application state
 * and rebuilds the content only if the model differs from the one drawn. Loading the design files
 * starts when the tab is shown, apart from the drawing. A click on a card records its frame in the
 * state and then opens the design screen on its file.
 */
#include "sketches/SpecFigmaTab.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "design/DesignImage.h"
#include "editor/EditorWidgets.h"
#include "pages/ListEmpty.h"
#include "platform/DetachedTask.h"
#include "ui/style/AdaptiveGridLayout.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/PointingHand.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The picture of a frame on the panel colour, clipped to a rounded
// rectangle with a hairline inside it.
class FramePicture final : public QWidget
{
public:
    FramePicture(std::optional<QUrl> url, QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(SpecFigmaTab::pictureHeight);
        // The picture covers part of the card, which is the button: clicks have to pass through
        // it, as through the two labels below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The margin of 1 keeps the image off the hairline, which this widget paints beneath its
        // child.
        auto *inside = Box::column(this, Box::styleSpacing, {1, 1, 1, 1});
        m_image = new DesignImage(std::move(url), this);
        inside->addWidget(m_image);
    }

    DesignImage *image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is centred on its path, so the half-pixel inset makes it fill whole pixels:
        // at a width of 200 the left edge runs along 0.5 and covers 0 to 1.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(Theme::color(Theme::panel));
        painter.setPen(QPen(Theme::color(Theme::border), 1));
        painter.drawRoundedRect(box, 8, 8);
    }

private:
    DesignImage *m_image;
};

// A frame's card: the picture, the frame's name and its file's name; the
// whole card is the button.
class FigmaFrameCard final : public QAbstractButton
{
public:
    FigmaFrameCard(const SpecFigmaTabModel::Card &card, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(u"figmaFrameCard"_s);
        setFocusPolicy(Qt::NoFocus);
        pointingHand(this, true);
        setToolTip(plainToolTip(card.help));
        setAccessibleName(card.citation.frame.name);
        auto *column = Box::column(this, 6);
        column->addWidget(new FramePicture(card.image, this));
        ElidedLabel *name = EditorWidgets::elidedLabel(Theme::textBody, 13, this);
        name->setFullText(card.citation.frame.name);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(name);
        ElidedLabel *file = EditorWidgets::elidedLabel(Theme::textFaint, 11, this);
        file->setFullText(card.citation.file.name);
        file->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(file);
    }

protected:
    // QAbstractButton leaves this pure virtual, so it must be defined; the card draws nothing
    // itself, and its children paint all that is seen.
    void paintEvent(QPaintEvent *) override { }
};

} // namespace

SpecFigmaTab::SpecFigmaTab(AppState &state, const QString &code, QWidget *parent)
    : QWidget(parent), m_state(state), m_code(code), m_redraw(this, [this] { redraw(); })
{
    Box::column(this);
    const auto post = [this] { m_redraw.post(); };
    connect(&state.design(), &DesignState::designChanged, this, post);
    connect(&state, &AppState::storeProductsChanged, this, post);
    connect(&state, &AppState::selectedProductIDChanged, this, post);
    redraw();
}

void SpecFigmaTab::setCode(const QString &code)
{
    if (m_code == code)
        return;
    m_code = code;
    m_redraw.post();
}

void SpecFigmaTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    startDetached(this, m_state.design().loadAllDesign(), logFailure(u"leer los archivos de Figma"_s));
}

void SpecFigmaTab::redraw()
{
    m_redraw.done();
    SpecFigmaTabModel next = SpecFigmaTabModel::of(m_state, m_code);
    // `m_drawn` makes the first pass build even if the new model equals the initial one. Later, an
    // equal model keeps the widgets, and with them the grid's scroll position.
    if (m_drawn && next == m_model)
        return;
    m_drawn = true;
    m_model = std::move(next);
    // Goes at once with all its cards, so nothing may keep a pointer to a card across a redraw.
    delete m_content;
    if (m_model.content == SpecFigmaTabModel::Content::frames) {
        m_content = buildGrid();
    } else {
        // This local hides the inherited connect(), hence the qualified call below. It stays null
        // unless Figma is not connected, and the notice then has no button.
        StyledButton *connect = nullptr;
        if (m_model.content == SpecFigmaTabModel::Content::noFigma) {
            connect = new StyledButton(QuietButtonStyle(), u"Conectar Figma"_s);
            connect->setObjectName(u"connectFigma"_s);
            connect->setToolTip(u"Conectar archivos de Figma a este producto"_s);
            QObject::connect(connect, &StyledButton::clicked, this,
                             [this] { m_state.sheets().setConnecting(Service(Service::figma)); });
        }
        m_content = new ListEmpty(m_model.title, m_model.detail, new ServiceIcon(Service::figma, 32), connect, this);
    }
    layout()->addWidget(m_content);
}

QWidget *SpecFigmaTab::buildGrid()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"figmaFrames"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always on, so the width left for the columns does not change when the cards start to
    // overflow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *inside = new QWidget(scroll);
    inside->setAutoFillBackground(false);
    auto *grid = new AdaptiveGridLayout(minimumColumn, 20, inside);
    grid->setContentsMargins(32, 32, 32, 32);
    for (const SpecFigmaTabModel::Card &card : m_model.cards) {
        auto *button = new FigmaFrameCard(card, inside);
        // The citation is captured by copy: `card` refers into `m_model`, which the next redraw
        // replaces.
        connect(button, &QAbstractButton::clicked, this, [this, citation = card.citation] { open(citation); });
        grid->addWidget(button);
    }
    scroll->setWidget(inside);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void SpecFigmaTab::open(const DesignState::FrameCitation &citation)
{
    // The frame is set before the screen changes, so it is already in the state when the design
    // screen is shown.
    m_state.setDesignFrame(citation.frame.id);
    // Waits for the event loop, so the click is fully handled before the screen changes. The timer
    // hangs on the state and captures nothing of the tab, so it still fires if the tab is deleted
    // first.
    QTimer::singleShot(0, &m_state,
                       [state = &m_state, key = citation.file.key] { state->show(AppScreen::design(key)); });
}

} // namespace tavorn
