/*
 * Shows the Figma frames that the design state finds for a code as a two-column grid of tiles, or
 * a hint when there are none. Signals post a redraw, which hides the section unless the selected
 * product has Figma files, starts one load per product, and rebuilds the tiles only when the
 * frames or their pictures differ from those drawn. A clicked tile leaves its frame in the state
 * and then switches to the file's screen, which picks it up from there.
 */
#include "design/DesignPanelSection.h"

#include "app/AppState.h"
#include "design/DesignImage.h"
#include "editor/EditorWidgets.h"
#include "platform/DetachedTask.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/PointingHand.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Gives nothing when the file is not held or the frame has no picture yet; the tile then shows the
// placeholder of DesignImage.
std::optional<QUrl> pictureOf(const AppState &state, const DesignState::FrameCitation &citation)
{
    const auto files = state.design().design();
    const auto found = files.constFind(citation.file.key);
    if (found == files.cend())
        return std::nullopt;
    const auto image = found->images.constFind(citation.frame.id);
    if (image == found->images.cend())
        return std::nullopt;
    return *image;
}

// A frame's tile: its picture 90 points high on the window colour inside a
// thin outline, and its name under it; the whole tile is the button.
class FrameTile final : public QAbstractButton
{
public:
    FrameTile(const DesignState::FrameCitation &citation, std::optional<QUrl> url, QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        pointingHand(this, true);
        // An explicit minimum takes the place of the one the layout would ask for, so the columns
        // can narrow with the panel.
        setMinimumWidth(10);
        auto *column = Box::column(this, 4);
        m_picture = new DesignImage(std::move(url), this);
        // The picture and the name cover the button, so both let the mouse through for the click
        // to reach the tile.
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_picture->setFixedHeight(90);
        // Children are painted over their parent; this margin keeps the picture off the one-pixel
        // outline drawn by the tile.
        m_picture->setContentsMargins(1, 1, 1, 1);
        column->addWidget(m_picture);
        ElidedLabel *name = EditorWidgets::elidedLabel(Theme::textMuted, 11, this);
        name->setFullText(citation.frame.name);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(name);
        setToolTip(plainToolTip(DesignPanelSection::tileHelp(citation)));
        setAccessibleName(citation.frame.name);
    }

    DesignImage *picture() const { return m_picture; }

protected:
    // The half-pixel inset puts the one-pixel pen on whole pixels: a picture area 120 wide gets an
    // outline from 0.5 to 119.5.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(m_picture->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(Theme::color(Theme::window));
        painter.setPen(QPen(Theme::color(Theme::border), 1));
        painter.drawRoundedRect(box, 6, 6);
    }

private:
    DesignImage *m_picture;
};

} // namespace

DesignPanelSection::DesignPanelSection(AppState &state, const QString &code, QWidget *parent)
    : QWidget(parent), m_state(state), m_code(code), m_redraw(this, [this] { redraw(); })
{
    setObjectName(u"designPanel"_s);
    auto *column = Box::column(this, 8);
    QLabel *title = themedLabel(u"Diseño"_s, 12, QFont::Medium, Theme::textFaint, this);
    column->addWidget(title);
    column->addSpacing(4);
    m_tiles = new QWidget(this);
    m_grid = new QGridLayout(m_tiles);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    // Equal stretches keep both columns the same width, also when a single tile leaves the second
    // one empty.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    column->addWidget(m_tiles);
    m_empty = themedLabel(QString(), 12, QFont::Normal, Theme::textFaint, this);
    m_empty->setObjectName(u"designEmpty"_s);
    // The hint contains the page's code, which plain text shows as typed even if it looks like
    // markup.
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);

    const auto post = [this] { m_redraw.post(); };
    connect(&state.design(), &DesignState::designChanged, this, post);
    connect(&state, &AppState::storeProductsChanged, this, post);
    connect(&state, &AppState::selectedProductIDChanged, this, post);
    redraw();
}

// Static, so that it can be asked without a section; load() and redraw() use the same test.
bool DesignPanelSection::isPresent(const AppState &state)
{
    const std::optional<Product> product = state.selectedProduct();
    return product && !product->figmaFiles.isEmpty();
}

QString DesignPanelSection::emptyText(const QString &code)
{
    if (code.isEmpty())
        return u"Cuando la página tenga código, pon ese código en el nombre de un marco de Figma y saldrá aquí."_s;
    return u"Pon «%1» en el nombre de un marco de Figma y saldrá aquí."_s.arg(code);
}

QString DesignPanelSection::tileHelp(const DesignState::FrameCitation &citation)
{
    return u"«%1» en %2: verlo en grande y comentarlo"_s.arg(citation.frame.name, citation.file.name);
}

// Lowering m_drawn forces the next redraw past its comparison. Two codes without frames give equal
// empty lists, yet the hint names the code and has to change.
void DesignPanelSection::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    m_drawn = false;
    m_redraw.post();
}

// A redraw made while the section could not be seen skipped the load, so it is tried again here.
void DesignPanelSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

// m_loadedFor is set before the load starts, so redraws caused by the load's own changes find the
// product already noted and do not start another. Selecting a different product loads again.
void DesignPanelSection::load()
{
    const std::optional<QUuid> product = m_state.selectedProductID();
    if (!isPresent(m_state) || !isVisible() || product == m_loadedFor)
        return;
    m_loadedFor = product;
    startDetached(this, m_state.design().loadAllDesign(), logFailure(u"leer los archivos de Figma"_s));
}

void DesignPanelSection::open(const DesignState::FrameCitation &citation)
{
    AppState &state = m_state;
    const QString key = citation.file.key;
    // The frame must be set before the screen changes, so that the file's screen finds it in its
    // first redraw. A DesignFileView being left sees it as chosen elsewhere and does not clear it.
    state.setDesignFrame(citation.frame.id);
    state.show(AppScreen::design(key));
}

void DesignPanelSection::redraw()
{
    m_redraw.done();
    const bool present = isPresent(m_state);
    // Comes before load(), which does nothing while the section is hidden.
    setVisible(present);
    if (!present) {
        // Forgetting the product makes the section load again if the same product later has files
        // once more.
        m_loadedFor.reset();
        return;
    }
    load();
    QList<DesignState::FrameCitation> frames = m_state.design().designFrames(m_code);
    QHash<QString, QUrl> pictures;
    for (const DesignState::FrameCitation &citation : std::as_const(frames)) {
        if (const std::optional<QUrl> url = pictureOf(m_state, citation))
            pictures.insert(citation.file.key + u'\n' + citation.frame.id, *url);
    }
    // Without m_drawn, a first redraw that finds no frames would equal the initial empty lists and
    // return before the hint is set.
    if (m_drawn && frames == m_frames && pictures == m_pictures)
        return;
    m_drawn = true;
    m_frames = std::move(frames);
    m_pictures = std::move(pictures);

    // takeAt() hands over the layout item but does not delete its widget, so both are disposed of
    // here. Hiding comes first because deleteLater() leaves the old tile alive until the event
    // loop runs.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The click that opened a frame may still be running inside it.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (qsizetype index = 0; index < m_frames.size(); ++index) {
        // The click handler captures this copy, so it does not depend on m_frames, which a later
        // redraw replaces.
        const DesignState::FrameCitation citation = m_frames[index];
        auto *tile = new FrameTile(citation, pictureOf(m_state, citation), m_tiles);
        // Posted: the file's screen replaces the page holding this tile.
        connect(
            tile, &QAbstractButton::clicked, this, [this, citation] { open(citation); }, Qt::QueuedConnection);
        // Fills row by row: the third frame, index 2, goes to row 1, column 0.
        m_grid->addWidget(tile, int(index / 2), int(index % 2));
    }
    // Either the tiles or the hint is visible, not both.
    m_tiles->setVisible(!m_frames.isEmpty());
    m_empty->setVisible(m_frames.isEmpty());
    m_empty->setText(emptyText(m_code));
}

} // namespace tavorn
