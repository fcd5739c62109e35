/*
 * Shows a search palette and turns typing, arrow keys and clicks into one chosen page or a cancel.
 * Typed text goes through queryEdited to the search model, after which refreshResults resets the
 * list model, which reads its rows straight from the search model and keeps none itself. Arrow
 * keys are caught by an event filter on the field, and repaint just the old and new highlighted
 * rows. Return and a click both end in choose, which calls the caller's callback. Every change of
 * the pages or the query must be followed by refreshResults, or the view goes on showing the
 * earlier rows.
 */
#include "pages/PageSearch.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/KindIcon.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QAbstractListModel>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Each item is 34 + 2 = 36 pixels high. The delegate trims half the gap from its top and bottom,
// so the row it draws is 34 high and neighbouring rows stand 2 pixels apart.
constexpr int rowHeight = 34;
constexpr int rowGap = 2;
constexpr int areaPadding = 6;

// A hairline along the top or bottom edge of a row of the palette.
class EdgeLine final : public QWidget
{
public:
    EdgeLine(bool top, QWidget *parent) : QWidget(parent), m_top(top) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, m_top ? 0 : height() - 1, width(), 1), Theme::color(Theme::border));
    }

private:
    bool m_top;
};

QFont codeFont()
{
    // Asked of the platform once: every painted row with a code needs it.
    static const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The cached font stays unsized: the size is set on a copy at each call, so a changed text
    // scale still takes effect.
    QFont font = fixed;
    font.setPixelSize(Theme::s(12));
    return font;
}

// Draws one result's glyphs and texts in `row`: kind glyph, code, title,
// status glyph and kind label.
void drawResult(QPainter &painter, const QRect &row, const PageSummary &page)
{
    // x is the running left edge. With the row at 0 the title starts at 10 + 15 + 10 = 35, or at
    // 35 + 40 + 10 = 85 after a code 40 pixels wide.
    int x = row.left() + 10;
    const int right = row.right() - 10;
    const int middle = row.center().y();
    // Dividing by 2.0 keeps the half pixel of odd sizes, so the 15 pixel kind glyph is centred
    // exactly on the middle.
    auto square = [middle](int left, int size) { return QRectF(left, middle - size / 2.0, size, size); };

    KindIcon::paint(painter, square(x, 15), page.kind);
    x += 15 + 10;

    const QString code = page.code().value_or(QString());
    if (!code.isEmpty()) {
        const QFont font = codeFont();
        painter.setFont(font);
        painter.setPen(Theme::color(Theme::textFaint));
        const int width = QFontMetrics(font).horizontalAdvance(code);
        painter.drawText(QRect(x, row.top(), width + 1, row.height()), Qt::AlignVCenter | Qt::AlignLeft, code);
        x += width + 10;
    }

    const QFont labelFont = Theme::font(12);
    const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(page.kind.label());
    const int statusSize = 12;
    // The status glyph and the kind label are measured before the title, because they are placed
    // from the right edge and the title gets what is left. A label 50 pixels wide reserves 12 + 10
    // + 50 = 72.
    const int trailing = statusSize + 10 + labelWidth;

    const QFont titleFont = Theme::font(13);
    painter.setFont(titleFont);
    painter.setPen(Theme::color(Theme::text));
    // In a row 548 wide without a code, right is 537, so a 72 pixel trailing part leaves 537 - 72
    // - 10 - 35 = 420 for the title. The clamp stops a long code or a narrow row from giving a
    // negative width.
    const int titleWidth = std::max(0, right - trailing - 10 - x);
    painter.drawText(QRect(x, row.top(), titleWidth, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(titleFont).elidedText(page.title, Qt::ElideRight, titleWidth));

    int trailingX = right - trailing;
    StatusIcon::paint(painter, square(trailingX, statusSize), page.status);
    trailingX += statusSize + 10;
    painter.setFont(labelFont);
    painter.setPen(Theme::color(Theme::textFaint));
    painter.drawText(QRect(trailingX, row.top(), labelWidth + 1, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     page.kind.label());
}

// The drawn glyphs and texts of the rows lately shown. Laying out a row's
// texts and stroking its glyphs is most of a repaint; a keystroke keeps
// most rows on screen or brings back rows shown a moment ago, which are
// then one copy each.
class ResultPictures
{
public:
    // The reference points into the hash and holds until the next call, which may insert or clear.
    // The caller must draw it at once and not keep it.
    const QPixmap &picture(const PageSummary &page, const QSize &size, qreal ratio)
    {
        const QString key = keyOf(page, size, ratio);
        const auto known = m_pictures.constFind(key);
        if (known != m_pictures.constEnd())
            return *known;
        // A full cache is emptied whole instead of tracking which pictures are old; the rows still
        // on screen are drawn again at their next paint.
        if (m_pictures.size() >= limit)
            m_pictures.clear();
        // The pixmap is sized in device pixels, 1096 x 68 for a 548 x 34 row at ratio 2. Setting
        // the ratio before painting lets drawResult go on working in logical coordinates.
        QPixmap picture(size * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        drawResult(painter, QRect(QPoint(0, 0), size), page);
        // Painting must end before the pixmap is stored, since the hash takes a copy that shares
        // its data.
        painter.end();
        return *m_pictures.insert(key, picture);
    }

private:
    // A few palettes' worth of rows.
    static constexpr qsizetype limit = 300;

    // Everything the picture shows, the appearance and text size included.
    static QString keyOf(const PageSummary &page, const QSize &size, qreal ratio)
    {
        // The highlight is left out because the delegate paints it underneath, so moving the
        // selection reuses the same pictures. The text colour and the scaled 100 make a change of
        // theme or text size miss the earlier pictures. Anything new that drawResult shows has to
        // be added here too, or stale pictures will appear.
        const QChar bar = u'|';
        return page.id.toString(QUuid::Id128) + bar + page.title + bar + page.code().value_or(QString()) + bar
            + QString::number(page.kind.sortOrder()) + bar + page.status.label() + bar + QString::number(size.width())
            + u'x' + QString::number(size.height()) + u'@' + QString::number(ratio) + bar
            + QString::number(Theme::color(Theme::text).rgba()) + bar + QString::number(Theme::s(100));
    }

    QHash<QString, QPixmap> m_pictures;
};

// Draws one result, on the selection fill when it is the highlighted row.
class ResultDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), rowHeight + rowGap);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto page = index.data(Qt::UserRole).value<PageSummary>();
        const bool highlighted = index.data(Qt::UserRole + 1).toBool();
        const QRect row = option.rect.adjusted(areaPadding, rowGap / 2, -areaPadding, -rowGap / 2);
        // Brush, pen and opacity set below would otherwise carry over to the next row painted.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The fill is drawn before the opacity is lowered, so hovering or pressing dims the glyphs
        // and texts but not the selection itself.
        if (highlighted) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::color(Theme::selected));
            painter->drawRoundedRect(QRectF(row), 6, 6);
        }
        // The link style's hover and press feedback.
        if (option.state & QStyle::State_Sunken)
            painter->setOpacity(0.6);
        else if (option.state & QStyle::State_MouseOver)
            painter->setOpacity(0.78);
        // The ratio comes from the device being painted on, so a palette moved to a screen with
        // another scale gets pictures of its own.
        painter->drawPixmap(row.topLeft(),
                            m_pictures.picture(page, row.size(), painter->device()->devicePixelRatioF()));
        painter->restore();
    }

private:
    // Mutable because paint is const yet fills the cache.
    mutable ResultPictures m_pictures;
};

} // namespace

// The results as a list model: the page, and whether it is highlighted.
class PageSearch::ResultsModel final : public QAbstractListModel
{
public:
    // Holds a reference to the search model, so it has no rows to keep in step; the view only has
    // to be told when they changed.
    ResultsModel(const PageSearchModel &model, QObject *parent) : QAbstractListModel(parent), m_model(model) { }

    int rowCount(const QModelIndex &parent) const override
    {
        // A flat list: rows exist under the invalid root index, and no row has children.
        return parent.isValid() ? 0 : int(m_model.results().size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_model.results().size())
            return {};
        const PageSummary &page = m_model.results()[index.row()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return page.title;
        case Qt::UserRole:
            return QVariant::fromValue(page);
        case Qt::UserRole + 1:
            return m_model.selection() == index.row();
        default:
            return {};
        }
    }

    void reset()
    {
        // The results have already been replaced by the time this runs. The reset makes the view
        // drop what it knows of the rows and read them again.
        beginResetModel();
        endResetModel();
    }

    void highlightChanged(int from, int to)
    {
        // Either row may lie outside the results, since setPages keeps the selection. With 3
        // results and the selection at 8, Down moves it to 2: row 8 is skipped and row 2 is
        // repainted.
        for (const int row : {from, to}) {
            if (row >= 0 && row < rowCount({}))
                Q_EMIT dataChanged(index(row), index(row));
        }
    }

private:
    const PageSearchModel &m_model;
};

// The list model is built from a reference to m_model, so m_model must stay declared before
// m_resultsModel in the class: members are initialised in that order.
PageSearch::PageSearch(const QString &title, QList<PageSummary> pages, SelectAction onSelect, CancelAction onCancel,
                       QWidget *parent)
    : QWidget(parent),
      m_model(std::move(pages)),
      m_onSelect(std::move(onSelect)),
      m_onCancel(std::move(onCancel)),
      m_field(new QLineEdit(this)),
      m_results(new QListView(this)),
      m_resultsModel(new ResultsModel(m_model, this)),
      m_empty(new QLabel(u"Ninguna página con ese título."_s, this)),
      m_cancel(new StyledButton(LinkButtonStyle(), u"Cancelar"_s, this))
{
    setFixedWidth(paletteWidth);
    auto *column = Box::column(this, 0);

    auto *header = new EdgeLine(false, this);
    header->setFixedHeight(50);
    // The bottom margin of 1 keeps the field and the symbol off the hairline, which child widgets
    // would paint over. The footer does the same at its top.
    auto *headerRow = Box::row(header, 10, {16, 0, 16, 1});
    headerRow->addWidget(new SymbolView(u"magnifyingglass"_s, 13, Theme::textFaint, header));
    m_field->setParent(header);
    m_field->setFrame(false);
    m_field->setPlaceholderText(title);
    m_field->setAccessibleName(title);
    // The filter sees key presses before the field does, so the arrows can move the highlight
    // while typing still edits the text.
    m_field->installEventFilter(this);
    headerRow->addWidget(m_field, 1);
    column->addWidget(header);

    auto *area = new QWidget(this);
    // The list and the empty label share this area, and refreshResults shows one of them at a
    // time.
    area->setFixedHeight(resultsHeight);
    auto *areaLayout = Box::column(area);
    m_results->setParent(area);
    m_results->setModel(m_resultsModel);
    // The view does not take ownership of a delegate, hence the parent.
    m_results->setItemDelegate(new ResultDelegate(m_results));
    m_results->setFrameShape(QFrame::NoFrame);
    // A click on a row must not take the focus from the field, where the key filter sits. The
    // view's own selection is off too: the highlight comes from the search model.
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Holds because sizeHint gives every row the same height; the view can then measure one row
    // for all.
    m_results->setUniformItemSizes(true);
    // Mouse tracking and hover events are what let the delegate see State_MouseOver without a
    // button pressed.
    m_results->setMouseTracking(true);
    m_results->viewport()->setAttribute(Qt::WA_Hover);
    m_results->viewport()->setAutoFillBackground(false);
    m_results->setAutoFillBackground(false);
    // The padding of 6 less the half gap of 1 that each item already carries, so 5.
    m_results->setContentsMargins(0, areaPadding - rowGap / 2, 0, areaPadding - rowGap / 2);
    m_results->viewport()->setCursor(Qt::PointingHandCursor);
    areaLayout->addWidget(m_results);
    m_empty->setParent(area);
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(20, 20 + areaPadding, 20, 20);
    areaLayout->addWidget(m_empty);
    column->addWidget(area);

    auto *footer = new EdgeLine(true, this);
    footer->setFixedHeight(34);
    auto *footerRow = Box::row(footer, Box::styleSpacing, {16, 1, 16, 0});
    auto *hint = new QLabel(u"↑↓ moverte · ↵ abrir · esc cerrar"_s, footer);
    footerRow->addWidget(hint);
    footerRow->addStretch(1);
    m_cancel->setParent(footer);
    footerRow->addWidget(m_cancel);
    column->addWidget(footer);
    // 50 + 320 + 34 = 404 pixels whatever the number of results, so the palette does not change
    // size during typing.
    setFixedHeight(50 + resultsHeight + 34);

    followTheme(this, [this, hint] {
        setFont(Theme::font(13));
        m_field->setFont(Theme::font(15));
        QPalette fieldColors = m_field->palette();
        // A transparent base lets the background filled in paintEvent show through the field.
        fieldColors.setColor(QPalette::Base, Qt::transparent);
        fieldColors.setColor(QPalette::Text, Theme::color(Theme::text));
        QColor placeholder = Theme::color(Theme::textFaint);
        fieldColors.setColor(QPalette::PlaceholderText, placeholder);
        m_field->setPalette(fieldColors);
        for (QLabel *label : {hint, m_empty}) {
            QPalette colors = label->palette();
            colors.setColor(QPalette::WindowText, Theme::color(Theme::textFaint));
            label->setPalette(colors);
        }
        hint->setFont(Theme::font(11));
        QPalette cancelColors = m_cancel->palette();
        cancelColors.setColor(QPalette::WindowText, Theme::color(Theme::textFaint));
        cancelColors.setColor(QPalette::ButtonText, Theme::color(Theme::textFaint));
        m_cancel->setPalette(cancelColors);
        m_cancel->setFont(Theme::font(11));
    });

    // textEdited fires for the user's edits only; text set by code with setText would not start a
    // search.
    connect(m_field, &QLineEdit::textEdited, this, &PageSearch::queryEdited);
    connect(m_results, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    // Shows the pages the search model already picked for the empty query, and decides between the
    // list and the empty label.
    refreshResults();
}

PageSearch::~PageSearch() = default;

void PageSearch::setPages(QList<PageSummary> pages)
{
    m_model.setPages(std::move(pages));
    refreshResults();
}

void PageSearch::queryEdited(const QString &text)
{
    m_model.setQuery(text);
    refreshResults();
    // A new query puts the highlight back on the first row, so the list has to follow it to the
    // top.
    if (m_model.hasSelection())
        m_results->scrollToTop();
}

void PageSearch::refreshResults()
{
    m_resultsModel->reset();
    const bool empty = m_model.results().isEmpty();
    m_results->setVisible(!empty);
    m_empty->setVisible(empty);
}

void PageSearch::selectionMoved()
{
    // EnsureVisible scrolls only as far as needed and leaves the list still when the row is
    // already in view.
    if (m_model.hasSelection())
        m_results->scrollTo(m_resultsModel->index(m_model.selection()), QAbstractItemView::EnsureVisible);
}

void PageSearch::choose(int row)
{
    if (row < 0 || row >= m_model.results().size() || !m_onSelect)
        return;
    // A copy, so the page stays valid even if the callback replaces the pages through setPages.
    const PageSummary page = m_model.results()[row];
    m_onSelect(page);
}

// Returning true swallows the key. Arrows, Return and Escape thus never reach the field, while
// other keys go on to it and come back as textEdited.
bool PageSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int before = m_model.selection();
    switch (key->key()) {
    case Qt::Key_Down:
        m_model.moveDown();
        break;
    case Qt::Key_Up:
        m_model.moveUp();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing highlighted, Return is still swallowed but opens no page.
        if (m_model.hasSelection())
            choose(m_model.selection());
        return true;
    case Qt::Key_Escape:
        // Goes through the button, so keyboard and mouse cancel run the same handler.
        m_cancel->click();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // At either end of the list the selection does not move, and nothing is repainted or scrolled.
    if (m_model.selection() != before) {
        m_resultsModel->highlightChanged(before, m_model.selection());
        selectionMoved();
    }
    return true;
}

void PageSearch::keyPressEvent(QKeyEvent *event)
{
    // Escape wherever the focus went: the cancel link is the window's cancel key.
    if (event->key() == Qt::Key_Escape) {
        m_cancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PageSearch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::raised));
}

void PageSearch::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Set on each show, so typing works at once without a click into the field.
    m_field->setFocus(Qt::OtherFocusReason);
}

} // namespace tavorn
