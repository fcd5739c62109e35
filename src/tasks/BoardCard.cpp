/*
 * Draws a spec as a rounded box with a column of rows in it, and turns presses, drags, hovering
 * and right clicks into opening, a drag, a build button and a menu. A new model goes through
 * setModel() to rebuild(), which makes each row but the title again; an equal one only has its
 * edit time checked. paintEvent() stretches a cached picture of the box and adds the dots at the
 * places the layout gave their blanks. A press is held in m_pressedAt until a drag or a release
 * clears it, so one press never leads to both. The picture cache has no lock, so painting belongs
 * on the GUI thread.
 */
#include "tasks/BoardCard.h"

#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "app/StateTask.h"
#include "pages/ListText.h"
#include "pages/PageContextMenu.h"
#include "tasks/BoardDrag.h"
#include "tasks/BoardPayload.h"
#include "ui/style/AreaColor.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/ShapedText.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/WrappedText.h"
#include "workshop/WorkshopState.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Both the outline in boxPicture() and the slices in drawStretched() follow from this value: 8
// gives slices of 9 points.
constexpr int cornerRadius = 8;
// The part of each side of the box's picture kept as it is: the corner, and
// the pixel past it that its curve still shades.
constexpr int cornerSlice = cornerRadius + 1;

// What a card's box shows: fill, border, the area's strip down the left
// edge (none without an area) and the screen's pixel ratio.
struct BoxLook
{
    QRgb fill = 0;
    QRgb border = 0;
    std::optional<QRgb> strip;
    qreal ratio = 1;

    bool operator==(const BoxLook &) const = default;
};

// Has to take in the same fields as the comparison, so that equal looks hash alike. The
// has_value() flag keeps a card without a strip apart from one whose strip colour is 0.
size_t qHash(const BoxLook &look, size_t seed = 0)
{
    return qHashMulti(seed, look.fill, look.border, look.strip.value_or(0), look.strip.has_value(), look.ratio);
}

// The box at the smallest size that holds its corners, drawn once for each
// look: a board repaints dozens of cards at each keystroke of its search,
// and rasterising their rounded outlines again was most of it.
const QImage &boxPicture(const BoxLook &look)
{
    // Images, not pixmaps: they may outlive the application object.
    static QHash<BoxLook, QImage> pictures;
    // The caller must draw from the returned reference before asking for another look, because a
    // later insertion can move the hash's entries.
    const auto known = pictures.constFind(look);
    if (known != pictures.constEnd())
        return *known;
    // Two corner slices of 9 points and 2 points between them make 20, the part that gets
    // stretched. At a pixel ratio of 2 the image is 40 by 40 pixels.
    constexpr int side = 2 * cornerSlice + 2;
    QImage picture(QSize(side, side) * look.ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(look.ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, side, side);
    // Half a point in on each side, so that the border's 1 point pen, centred on this outline,
    // stays inside the picture instead of being cut in half at its rim.
    const QRectF box = whole.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(look.fill));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    if (look.strip) {
        // Down the left edge, following the card's corners.
        QPainterPath card;
        // Cutting the 3 point band with the rounded outline keeps the strip from filling the
        // transparent corners. At 3 points it also stays within the 9 point left slice, so
        // stretching never widens it.
        card.addRoundedRect(whole, cornerRadius, cornerRadius);
        QPainterPath edge;
        edge.addRect(QRectF(0, 0, 3, side));
        painter.fillPath(card.intersected(edge), QColor::fromRgba(*look.strip));
    }
    // The border comes last so that it runs over both the fill and the strip.
    painter.setPen(QPen(QColor::fromRgba(look.border), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    painter.end();
    return *pictures.insert(look, picture);
}

// `picture` over `target`: its corners as they are, its edges and middle
// stretched. Its middle rows and columns are all alike, so the box comes
// out as if drawn at the target's size. An opaque `fill` is the middle's
// every pixel: filled plainly, it spares scaling most of the card's area.
void drawStretched(QPainter &painter, const QRect &target, const QImage &picture, QRgb fill)
{
    const qreal ratio = picture.devicePixelRatio();
    const qreal side = picture.width() / ratio;
    const qreal corner = cornerSlice;
    // Slice edges in points, for the picture's columns and its rows alike, since it is square. For
    // a card 200 points wide the edges 0, 9, 11, 20 land on 0, 9, 191, 200, so only the middle
    // slice changes its width.
    const qreal columns[] = {0, corner, side - corner, side};
    const qreal targetColumns[] = {0, corner, target.width() - corner, qreal(target.width())};
    const qreal targetRows[] = {0, corner, target.height() - corner, qreal(target.height())};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(target.left() + targetColumns[column], target.top() + targetRows[row],
                            targetColumns[column + 1] - targetColumns[column], targetRows[row + 1] - targetRows[row]);
            // The source rectangle of drawImage() is in the image's pixels, not in points: at a
            // ratio of 2 the middle column runs from 18 to 22.
            const QRectF from(columns[column] * ratio, columns[row] * ratio,
                              (columns[column + 1] - columns[column]) * ratio,
                              (columns[row + 1] - columns[row]) * ratio);
            // A target 18 points wide or high, or less, leaves nothing between its corners; the
            // middle slice then has no size, or a negative one, and is passed over.
            if (to.isEmpty())
                continue;
            // A translucent fill has to take the image path, because fromRgb() drops the alpha.
            if (row == 1 && column == 1 && qAlpha(fill) == 255)
                painter.fillRect(to, QColor::fromRgb(fill));
            else
                painter.drawImage(to, picture, from);
        }
    }
}

// "Cambio" in a capsule outline: a small requested change, not a spec.
class ChangeTag final : public QWidget
{
public:
    explicit ChangeTag(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The hint is measured with the theme's font, so the layout has to ask for it again when
        // the theme changes.
        followTheme(this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override
    {
        // Must be the font that paintEvent() draws with, or the word would not fit its capsule.
        // The width leaves 6 points on each side of the word.
        const QFontMetrics metrics(Theme::font(10, QFont::DemiBold));
        return {metrics.horizontalAdvance(text) + 12, metrics.height() + 2};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Theme::color(Theme::border), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setFont(Theme::font(10, QFont::DemiBold));
        painter.setPen(Theme::color(Theme::textMuted));
        painter.drawText(rect(), Qt::AlignCenter, text);
    }

private:
    const QString text = u"Cambio"_s;
};

// The badges in one row, each a symbol and its text 3 points apart, 8
// points between badges; each shows its own tool tip.
class BadgeRow final : public QWidget
{
public:
    BadgeRow(QList<BoardCardModel::Badge> badges, QWidget *parent) : QWidget(parent), m_badges(std::move(badges))
    {
        setObjectName(u"cardBadges"_s);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Sized from m_badges, because the parameter has been moved from by now. Entry i holds the
        // shaped text of badge i, and the badges never change after this: a card with other badges
        // gets a new row.
        m_shaped = std::make_unique<ShapedText[]>(size_t(m_badges.size()));
        followTheme(this, [this] {
            // An empty list makes layOut() measure again with the new theme's font.
            m_boxes.clear();
            updateGeometry();
            update();
        });
    }

    // Off while the card is pictured for its drag, whose image leaves the
    // pull request out.
    void setShowsPull(bool shows)
    {
        // The boxes are left as measured, so the other badges keep their places and the pull
        // request leaves a gap.
        m_showsPull = shows;
        update();
    }

    QSize sizeHint() const override
    {
        const QList<QRectF> boxes = layOut();
        // The right end of the last box leaves out the 8 points that would come before a next
        // badge. Rounding up keeps a fractional width from cutting the last text.
        return {boxes.isEmpty() ? 0 : int(std::ceil(boxes.last().right())), 18};
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QWidget::event(event);
        const auto *help = static_cast<QHelpEvent *>(event);
        const QList<QRectF> boxes = layOut();
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            if (boxes[i].contains(help->pos())) {
                // The badge's rectangle is passed along so that the tip goes away once the pointer
                // leaves that badge, even if it stays within the row.
                QToolTip::showText(help->globalPos(), plainToolTip(m_badges[i].toolTip), this,
                                   boxes[i].toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        // Qt offers an ignored help event to the parent widget, so between the badges the card's
        // own tool tip can show.
        event->ignore();
        return true;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = Theme::font(11);
        painter.setFont(font);
        const qreal symbol = Theme::s(11);
        const QList<QRectF> boxes = layOut();
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const BoardCardModel::Badge &badge = m_badges[i];
            if (!m_showsPull && badge.kind == BoardCardModel::Badge::Kind::pull)
                continue;
            QRectF content = boxes[i];
            if (badge.framed) {
                if (badge.tinted) {
                    QColor tint = Theme::color(Theme::green);
                    tint.setAlphaF(0.15);
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(tint);
                    painter.drawRoundedRect(content, 4, 4);
                }
                // Takes up the 10 points that measure() adds for a framed badge, 5 on each side.
                // The two numbers have to change together.
                content.adjust(5, 0, -5, 0);
            }
            const QColor color = Theme::color(badge.color);
            Symbols::paint(painter, QRectF(content.left(), content.center().y() - symbol / 2, symbol, symbol),
                           badge.symbol, color);
            painter.setPen(color);
            m_shaped[i].draw(painter, content.adjusted(symbol + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             badge.text);
        }
    }

private:
    // Measured once for the theme: a board paints dozens of badge rows at
    // each keystroke of its search.
    const QList<QRectF> &layOut() const
    {
        // An empty list stands for "not measured yet". A row without badges would look like that
        // for good, so it is told apart and skips the measuring.
        if (m_boxes.isEmpty() && !m_badges.isEmpty())
            m_boxes = measure();
        return m_boxes;
    }

    QList<QRectF> measure() const
    {
        const QFontMetricsF metrics(Theme::font(11));
        const qreal symbol = Theme::s(11);
        QList<QRectF> boxes;
        qreal x = 0;
        for (const BoardCardModel::Badge &badge : m_badges) {
            // With a symbol 11 wide and a text 20 wide, a plain badge takes 34 points and the next
            // starts at 42; a framed one takes 44 and the next starts at 52.
            qreal width = symbol + 3 + metrics.horizontalAdvance(badge.text);
            if (badge.framed)
                width += 10;
            boxes.append(QRectF(x, 0, width, 18));
            x += width + 8;
        }
        return boxes;
    }

    QList<BoardCardModel::Badge> m_badges;
    mutable QList<QRectF> m_boxes;
    // Each badge's text, shaped once.
    std::unique_ptr<ShapedText[]> m_shaped;
    bool m_showsPull = true;
};

// For a screen reader the card is one button named by its title, whose
// press opens the spec as a click does; its texts are not read apart.
class BoardCardAccessible final : public QAccessibleWidget
{
public:
    explicit BoardCardAccessible(BoardCard *card) : QAccessibleWidget(card, QAccessible::Button) { }

    QString text(QAccessible::Text kind) const override
    {
        const BoardCardModel &model = card()->model();
        if (kind == QAccessible::Name)
            return model.title;
        if (kind == QAccessible::Description)
            return model.toolTip;
        return QAccessibleWidget::text(kind);
    }

    // The three child queries have to agree that there are none, or a screen reader would still
    // find the title and the badges.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            card()->open();
    }

private:
    // The constructor takes nothing but a BoardCard, which is what makes the unchecked cast hold.
    BoardCard *card() const { return static_cast<BoardCard *>(widget()); }
};

// Qt asks an installed factory about objects of other classes too; null leaves those to the other
// factories.
QAccessibleInterface *accessibleCard(const QString &, QObject *object)
{
    if (auto *card = qobject_cast<BoardCard *>(object))
        return new BoardCardAccessible(card);
    return nullptr;
}

// The dot before a text is drawn by the card, 5 points before the text: in
// the row's layout it is a blank as wide as both. The row is a layout, not
// a widget: a board shows and hides dozens of cards at each keystroke of
// its search, and each widget of a card costs its own show and hide.
constexpr int dotGap = 5;

// The returned layout has no parent until addLayout() takes it in. It owns the blank, so deleting
// the layout deletes the blank as well.
QHBoxLayout *dotted(QSpacerItem *dot, QWidget *text)
{
    auto *layout = Box::row(nullptr, 0);
    layout->addItem(dot);
    layout->addWidget(text, 1);
    return layout;
}

} // namespace

BoardCard::BoardCard(AppState &state, const BoardCardModel &model, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"boardCard"_s);
    // A static local runs its initialiser once, so the factory is installed with the first card
    // and not again for each further one.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleCard);
        return true;
    }();
    Q_UNUSED(accessible);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The title wraps, so the card's height depends on its width; without this flag the parent's
    // layout would not ask for the height at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_column = Box::column(this, 8, {10, 10, 10, 10});
    m_title = new WrappedText(this);
    m_title->setObjectName(u"cardTitle"_s);
    m_title->setColor(Theme::textStrong);
    followTheme(m_title, [this] { m_title->setTextFont(Theme::font(13, QFont::Medium)); });

    m_build = new StyledButton(HoverButtonStyle(), QString(), this);
    m_build->setObjectName(u"buildWithTavorn"_s);
    m_build->setSymbol(u"hammer"_s);
    m_build->setSymbolSize(11);
    m_build->setFixedSize(22, 22);
    m_build->setToolTip(BoardCardModel::buildToolTip);
    m_build->setAccessibleName(BoardCardModel::buildAction);
    followTheme(m_build, [this] {
        QPalette palette = m_build->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::textMuted));
        m_build->setPalette(palette);
    });
    m_build->hide();
    connect(m_build, &StyledButton::clicked, this, &BoardCard::askTavorn);

    // Skips setModel() on purpose: a model equal to the default one would count as unchanged there
    // and reach rewordEdited() while m_edited is still null.
    m_model = model;
    rebuild();
}

void BoardCard::setModel(const BoardCardModel &model)
{
    // An equal model keeps its widgets, but time may have passed since its edit time was worded.
    if (model == m_model) {
        rewordEdited();
        return;
    }
    m_model = model;
    rebuild();
}

void BoardCard::rebuild()
{
    for (QWidget *row : std::as_const(m_rows)) {
        // deleteLater() waits for the event loop, so the old rows are hidden now to keep them from
        // showing beside the new ones.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    // The rows' layouts; their widgets went with m_rows.
    while (m_column->count() > 0)
        delete m_column->takeAt(0);
    m_badges = nullptr;

    const auto own = [this](QWidget *widget) {
        m_rows.append(widget);
        return widget;
    };
    // The blanks these entries point to were deleted with their layouts just above, so the list
    // must be emptied before the next paint.
    m_dots.clear();
    const auto dot = [this](int diameter, std::function<QColor()> color) {
        // The dot is centred down its row, at the left of its place.
        auto *place = new QSpacerItem(diameter + dotGap, diameter, QSizePolicy::Fixed, QSizePolicy::Minimum);
        // The colour is kept as a function and asked for at each paint, so a dot follows a change
        // of theme without a rebuild.
        m_dots.append({place, diameter, std::move(color)});
        return place;
    };
    if (const auto area = m_model.page.area) {
        auto *name = new ListText(*area, {.size = 11, .weight = QFont::Medium, .color = Theme::textMuted}, this);
        // The function below outlives this block, so it captures a copy of the name. The blank is
        // 7 + 5 = 12 points wide, which is where the area's text starts.
        const QString areaName = *area;
        m_column->addLayout(dotted(dot(7, [areaName] { return AreaColor::of(areaName); }), own(name)));
    }
    if (m_model.isChange) {
        auto *tag = new ChangeTag(this);
        tag->setObjectName(u"changeTag"_s);
        m_column->addWidget(own(tag));
    }
    m_title->setText(m_model.title);
    // Deleting the old layout items left the title widget itself alive, so it is only put back at
    // its place in the order.
    m_column->addWidget(m_title);
    if (!m_model.badgeRow.isEmpty()) {
        m_badges = new BadgeRow(m_model.badgeRow, this);
        m_column->addWidget(own(m_badges));
    }
    if (m_model.byline) {
        auto *text = new ListText(*m_model.byline, {.size = 11, .weight = QFont::Medium, .color = Theme::accent}, this);
        text->setObjectName(u"cardByline"_s);
        if (m_model.bylineIsComments)
            m_column->addLayout(dotted(dot(6, [] { return Theme::color(Theme::accent); }), own(text)));
        else
            m_column->addWidget(own(text));
    }

    auto *footerRow = Box::row(nullptr, 6);
    if (!m_model.code.isEmpty()) {
        auto *code = new ListText(m_model.code, {.size = 11, .color = Theme::textFaint, .monospaced = true}, this);
        code->setObjectName(u"cardCode"_s);
        footerRow->addWidget(own(code));
    }
    // Holds the edit time at the trailing end, also when there is no code before it.
    footerRow->addStretch(1);
    m_edited = new ListText(QString(), {.size = 11, .color = Theme::textFaint}, this);
    m_edited->setObjectName(u"cardEdited"_s);
    own(m_edited);
    // The new label is still empty. An invalid end of the span forces rewordEdited() to fill it,
    // even if the old words would still hold.
    m_editedUntil = QDateTime();
    rewordEdited();
    m_edited->setToolTip(BoardCardModel::editedToolTip);
    footerRow->addWidget(m_edited);
    m_column->addLayout(footerRow);

    setToolTip(plainToolTip(m_model.toolTip));
    // The pointer may be over the card during a rebuild, and the new model may differ in whether
    // it can be built.
    m_build->setVisible(m_hovering && m_model.canBuild);
    // The rows just made were stacked above the button, which floats outside the layout, so it is
    // brought back to the top.
    m_build->raise();
    update();
}

void BoardCard::rewordEdited()
{
    const QDateTime now = m_state.clock().now();
    // The span includes its start but not its end. With words set at 10:00:20 that hold until
    // 10:01:00, a call at 10:00:40 returns here, while one at 10:01:00 words them again, as does
    // one at 10:00:10 after the clock was set back.
    if (m_editedUntil.isValid() && m_editedFrom <= now && now < m_editedUntil)
        return;
    const QDateTime &editedAt = m_model.page.editedAt;
    m_edited->setText(BoardCardModel::edited(editedAt, now));
    m_editedFrom = now;
    m_editedUntil = BoardCardModel::editedUntil(editedAt, now);
}

QString BoardCard::editedText() const
{
    return m_edited ? m_edited->text() : QString();
}

void BoardCard::open()
{
    selectLater(m_state, m_model.page.id);
}

void BoardCard::askTavorn()
{
    AppState &state = m_state;
    startStateTask(state, state.workshop().openWorkshop(m_model.page));
}

void BoardCard::fillMenu(QMenu &menu)
{
    PageContextMenu::fill(&menu, m_state, m_model.page);
    if (!m_model.canBuild)
        return;
    // Taken before anything is inserted, so that both insertions land ahead of it: build,
    // separator, then the page's own entries. If the page's menu is empty this is null, and Qt
    // appends instead.
    QAction *first = menu.actions().value(0);
    auto *build = new QAction(BoardCardModel::buildAction, &menu);
    connect(build, &QAction::triggered, this, &BoardCard::askTavorn);
    menu.insertAction(first, build);
    menu.insertSeparator(first);
}

void BoardCard::setHovering(bool hovering)
{
    m_hovering = hovering;
    m_build->setVisible(hovering && m_model.canBuild);
    update();
}

void BoardCard::placeBuildButton()
{
    // Depends on the card's width, so resizeEvent() calls it each time. In a card 200 points wide
    // the 22 point button sits at x = 172, leaving 6 points to its right.
    m_build->move(width() - 6 - m_build->width(), 6);
}

QSize BoardCard::minimumSizeHint() const
{
    // A fixed 60 lets a column become narrower than the rows would ask for; the height still comes
    // from the layout.
    return {60, QWidget::minimumSizeHint().height()};
}

void BoardCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    BoxLook look;
    look.fill = Theme::color(m_hovering ? Theme::cardHover : Theme::card).rgba();
    look.border = Theme::color(m_hovering ? Theme::borderStrong : Theme::border).rgba();
    if (m_model.page.area)
        look.strip = AreaColor::of(*m_model.page.area).rgba();
    // As part of the look, the ratio gives a card moved to another screen a picture of its own
    // instead of a scaled one.
    look.ratio = devicePixelRatioF();
    drawStretched(painter, rect(), boxPicture(look), look.fill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Dot &dot : std::as_const(m_dots)) {
        const QRect row = dot.place->geometry();
        painter.setBrush(dot.color());
        // The blank grows to its row's height, which leaves the dot to be centred here: a 7 point
        // dot in a 15 point row starts 4 points down.
        painter.drawEllipse(QRectF(row.x(), row.y() + (row.height() - dot.diameter) / 2, dot.diameter, dot.diameter));
    }
}

void BoardCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void BoardCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void BoardCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBuildButton();
}

void BoardCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void BoardCard::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both directions: with a start distance of 10, going 6 across and
    // 4 down is enough. Shorter moves keep the press, so it can still end as a click.
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return QWidget::mouseMoveEvent(event);
    // Cleared before the drag starts, so that neither a further move starts a second one nor a
    // release counts as a click.
    m_pressedAt.reset();
    // m_badges is a plain QWidget in the header because BadgeRow is local to this file; rebuild()
    // stores nothing else in it but null.
    auto *badges = static_cast<BadgeRow *>(m_badges);
    if (badges)
        badges->setShowsPull(false);
    // grab() renders at once, so the pull request is hidden just for this picture and is back
    // before the drag begins.
    const QPixmap image = grab();
    if (badges)
        badges->setShowsPull(true);
    startBoardDrag(this, BoardPayload::page(m_model.page.id), image);
}

void BoardCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Worked out before the press is cleared. A release outside the card opens nothing, and
    // releasing another button while the left one is down also clears the press, so the left
    // release that follows is no click.
    const bool clicked
        = m_pressedAt && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressedAt.reset();
    QWidget::mouseReleaseEvent(event);
    if (clicked)
        open();
}

void BoardCard::contextMenuEvent(QContextMenuEvent *event)
{
    // Has no parent, because exec() runs an event loop in which the card may be destroyed, and a
    // parent would then delete this stack object. Nothing of the card is used after exec()
    // returns.
    QMenu menu;
    fillMenu(menu);
    menu.exec(event->globalPos());
}

} // namespace tavorn
