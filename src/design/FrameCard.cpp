/*
 * Builds one card from top to bottom: a clickable picture, a row with the name and comment count,
 * and the chips. Its content is read from the state once, in the constructor; nothing here listens
 * for later changes. A click on the picture only emits opened, and the receiver decides what
 * follows. The picture's frame is painted by a private button class that keeps its last pixmap and
 * shares equal ones through QPixmapCache, which keeps scrolling a grid cheap.
 */
#include "design/FrameCard.h"

#include "app/AppState.h"
#include "design/DesignFileModel.h"
#include "design/DesignImage.h"
#include "design/DesignState.h"
#include "design/SpecChips.h"
#include "editor/EditorWidgets.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/PointingHand.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The picture's frame: a rounded rectangle on the window colour whose whole
// area takes the click, outlined in the accent while the pointer is over it.
class PictureButton final : public QAbstractButton
{
public:
    explicit PictureButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        pointingHand(this, true);
    }

    bool hovering() const { return m_hovering; }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hovering = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hovering = false;
        update();
        QAbstractButton::leaveEvent(event);
    }
    // Cuts the button into four edge strips copied from the pixmap and a plain middle. At 200 ×
    // 170 the edge is 9, so the middle is 198 × 152 from (1, 9), the top and bottom strips are 9
    // high and the side strips 1 wide.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPixmap look = frame();
        // Inside the outline and below the corners the frame is the fill
        // alone: a plain fill there, and only the edges are blended from the
        // pixmap. Every card of a grid is painted at each scroll step.
        const int edge = cornerRadius + 1;
        const QRect inside(1, edge, width() - 2, height() - 2 * edge);
        // At 2 or less in width, or 18 or less in height, no middle is left and the whole pixmap
        // is drawn.
        if (inside.isEmpty()) {
            painter.drawPixmap(0, 0, look);
            return;
        }
        const qreal ratio = look.devicePixelRatio();
        // The target is in logical pixels but the source in the pixmap's own: at ratio 2 a 200 × 9
        // strip is read from 400 × 18.
        const auto copy = [&](const QRect &area) {
            painter.drawPixmap(area, look, QRectF(area.topLeft() * ratio, area.size() * ratio));
        };
        copy(QRect(0, 0, width(), edge));
        copy(QRect(0, inside.bottom() + 1, width(), height() - inside.bottom() - 1));
        copy(QRect(0, edge, 1, inside.height()));
        copy(QRect(width() - 1, edge, 1, inside.height()));
        painter.fillRect(inside, Theme::color(Theme::window));
    }

private:
    // The frame of this size and look, drawn once into the pixmap cache: an
    // antialiased rounded rectangle costs more than the whole rest of a
    // card, and every card of a grid has the same.
    QPixmap frame() const
    {
        const QColor fill = Theme::color(Theme::window);
        QColor outline = Theme::color(Theme::border);
        if (m_hovering) {
            outline = Theme::color(Theme::accent);
            outline.setAlphaF(0.6);
        }
        const qreal ratio = devicePixelRatioF();
        // The last look drawn, kept here: building the shared cache's key
        // at every paint costs more than the copy itself.
        if (!m_look.isNull() && m_look.deviceIndependentSize() == QSizeF(size()) && m_look.devicePixelRatio() == ratio
            && m_lookFill == fill && m_lookOutline == outline)
            return m_look;
        // The two colours describe m_look and must be stored with it, or the test above would
        // compare against another look.
        m_lookFill = fill;
        m_lookOutline = outline;
        m_look = shared(fill, outline, ratio);
        return m_look;
    }

    // The key holds all that the drawing depends on: size, ratio and both colours with their
    // alpha. Cards that agree in these share one pixmap, and hovering makes a second entry. The
    // cache may drop entries at any time, and then the frame is simply drawn again.
    QPixmap shared(const QColor &fill, const QColor &outline, qreal ratio) const
    {
        const QString key = u"tavorn.frameCard.%1x%2@%3.%4.%5"_s.arg(width())
                                .arg(height())
                                .arg(ratio)
                                .arg(fill.rgba())
                                .arg(outline.rgba());
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        pixmap = QPixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(fill);
        painter.setPen(QPen(outline, 1));
        // Moved in by half a pixel, the 1 wide pen covers the outermost pixel line instead of
        // being cut in half by the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        // Painting has to end before the pixmap is copied into the cache.
        painter.end();
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    static constexpr int cornerRadius = 8;
    bool m_hovering = false;
    mutable QPixmap m_look;
    mutable QColor m_lookFill;
    mutable QColor m_lookOutline;
};

} // namespace

FrameCard::FrameCard(AppState &state, const QString &fileKey, const FigmaFrame &frame, QWidget *parent)
    : QWidget(parent), m_state(state), m_frame(frame)
{
    auto *column = Box::column(this, spacing);

    auto *button = new PictureButton(this);
    button->setFixedHeight(pictureHeight);
    button->setToolTip(plainToolTip(DesignFileModel::cardHelp(frame.name)));
    button->setAccessibleName(frame.name);
    // Inside the outline, so the picture never covers it.
    auto *inside = Box::column(button, Box::styleSpacing, {2, 2, 2, 2});
    // Held in a local because the iterators below point into it. With no such file, or no image
    // for the frame, the URL stays empty and the placeholder text explains it where it can.
    const auto files = state.design().design();
    std::optional<QUrl> url;
    if (const auto found = files.constFind(fileKey); found != files.cend()) {
        if (const auto image = found->images.constFind(frame.id); image != found->images.cend())
            url = *image;
    }
    m_image = new DesignImage(url, button);
    m_image->setPlaceholderText(missingPictureText(state, fileKey, frame.id));
    // The image covers nearly all of the button, so it must let the mouse through for the click to
    // arrive.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(m_image);
    connect(button, &QAbstractButton::clicked, this, &FrameCard::opened);
    column->addWidget(button);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    ElidedLabel *name = EditorWidgets::elidedLabel(Theme::text, 12, this, QFont::Medium);
    name->setFullText(frame.name);
    nameRow->addWidget(name, 1);
    nameRow->addSpacing(4);
    // With no comments the name has the row to itself, without a 0 or a symbol.
    if (const int count = state.design().commentCount(fileKey, frame.id); count > 0) {
        auto *comments = new QWidget(this);
        comments->setObjectName(u"comments"_s);
        auto *countRow = Box::row(comments, 3);
        countRow->addWidget(makeLabel(QString::number(count), {11, Theme::textMuted}, comments));
        countRow->addWidget(new SymbolView(u"bubble.left"_s, 11, Tint::pair(Theme::textMuted), comments));
        comments->setToolTip(DesignFileModel::countHelp(count));
        nameRow->addWidget(comments);
    }
    auto *nameBox = new QWidget(this);
    nameBox->setFixedHeight(nameRowHeight);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameBox->setLayout(nameRow);
    column->addWidget(nameBox);

    m_chips = new SpecChips(state, frame.name, this);
    column->addWidget(m_chips);
    // Takes up spare height, so that in a card taller than its parts they stay together at the
    // top.
    column->addStretch(1);
}

bool FrameCard::hasChips() const
{
    return !m_chips->pages().isEmpty();
}

// Adds up the parts the constructor stacks: 170 + 8 + 18 = 196 without chips, and 8 + 20 more,
// 224, with them. A change to the column's parts or spacing has to be made here as well.
int FrameCard::heightFor(bool withChips)
{
    return pictureHeight + spacing + nameRowHeight + (withChips ? spacing + chipsHeight : 0);
}

// Gives the text only when the file is there and loaded, lists no image for the frame and is not
// loading; in the other cases it is empty.
QString FrameCard::missingPictureText(const AppState &state, const QString &fileKey, const QString &frameID)
{
    const auto files = state.design().design();
    const auto found = files.constFind(fileKey);
    if (found == files.cend() || !found->file || found->images.contains(frameID)
        || state.design().designLoading().contains(fileKey))
        return {};
    return u"Figma no tiene imagen de este marco"_s;
}

} // namespace tavorn
