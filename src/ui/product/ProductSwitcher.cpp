/*
 * Shows the selected product as a button and opens a panel to switch to another product, edit one
 * or ask for a new one. AppState signals lead to refresh(), which computes a Face from the state
 * and touches the widgets when it differs from the last one shown. The panel is built anew on each
 * opening, so its rows reflect the state at that moment. Choosing a row, its pencil or the create
 * button closes the panel first, then starts a state task, opens a settings sheet or emits a
 * signal.
 */
#include "ui/product/ProductSwitcher.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "ui/product/ProductBadge.h"
#include "ui/product/ProductSettingsSheet.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/Popover.h"
#include "ui/style/SidebarParts.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace ProductSwitcherModel {

QString title(const std::optional<Product> &product)
{
    return product ? product->name : u"Tavorn"_s;
}

// Gives "Producto sin páginas" for 0, "Producto · 1 página" for 1 and "Producto · 5 páginas" for
// 5. The first arg() fills %1 with the number and the second fills %2 with the word.
QString pageCountLine(int pages)
{
    if (pages == 0)
        return u"Producto sin páginas"_s;
    return u"Producto · %1 %2"_s.arg(pages).arg(pages == 1 ? u"página"_s : u"páginas"_s);
}

// The compact form has no title label, so its tooltip starts with the product's name, or with
// "Producto" when none is selected.
QString toolTip(const std::optional<Product> &product, bool compact)
{
    if (!compact)
        return u"Cambiar de producto, editarlo o crear uno nuevo"_s;
    return (product ? product->name : u"Producto"_s) + u": cambiar de producto, editarlo o crear uno nuevo"_s;
}

QString rowToolTip(const Product &product, bool selected)
{
    return selected ? u"Es el producto abierto"_s : u"Abrir "_s + product.name;
}

// Gathers what the button displays into one value, so refresh() can compare it as a whole. The
// count comes from state.pages(), unlike the one in the settings, which filters allPages() by
// product.
Face face(const AppState &state, bool compact)
{
    const auto product = state.selectedProduct();
    return {product, title(product), pageCountLine(int(state.pages().size())), toolTip(product, compact)};
}

} // namespace ProductSwitcherModel

namespace {

// One product of the panel: its open button and, while hovered, the pencil.
class ProductRow final : public QWidget
{
public:
    // The two callbacks are connected to separate buttons, so a click on the pencil edits the
    // product without also selecting it.
    ProductRow(const Product &product, bool selected, std::function<void()> onSelect, std::function<void()> onEdit,
               QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(32);
        auto *row = Box::row(this, 8, {6, 0, 6, 0});

        auto *open = new StyledButton(LinkButtonStyle(), QString(), this);
        auto *content = Box::row(open, 8);
        content->addWidget(new ProductBadge(product, 22, open));
        auto *name = makeLabel(product.name, LabelLook(13, Theme::text).inButton(), open);
        content->addWidget(name, 1);
        content->addSpacing(4);
        if (selected)
            content->addWidget(new SymbolView(u"checkmark"_s, 11, Theme::accent, open));
        open->setToolTip(plainToolTip(ProductSwitcherModel::rowToolTip(product, selected)));
        open->setObjectName(u"open"_s);
        open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QObject::connect(open, &QAbstractButton::clicked, this, onSelect);
        row->addWidget(open, 1);

        m_edit = new StyledButton(LinkButtonStyle(), QString(), this);
        m_edit->setObjectName(u"edit"_s);
        m_edit->setFixedSize(22, 22);
        auto *pencil = Box::row(m_edit);
        pencil->addWidget(new SymbolView(u"pencil"_s, 11, Theme::textMuted, m_edit), 0, Qt::AlignCenter);
        m_edit->setToolTip(u"Cambiar el nombre o el icono, o borrar el producto"_s);
        // The pencil button has no text, so this gives assistive tools a name that tells one row's
        // pencil from another's.
        m_edit->setAccessibleName(u"Editar "_s + product.name);
        // Keeps the pencil's 22 pixels reserved while it is hidden. Without this the product name
        // would change width as the pointer enters and leaves, and paintEvent() relies on the
        // button's place in the layout.
        QSizePolicy keep = m_edit->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_edit->setSizePolicy(keep);
        m_edit->hide();
        QObject::connect(m_edit, &QAbstractButton::clicked, this, onEdit);
        row->addWidget(m_edit);
    }

    StyledButton *editButton() const { return m_edit; }

protected:
    // Draws the row's fill first and the pencil's on top of it. Both lie beneath the child
    // widgets, and the pencil's geometry is already in the row's coordinates.
    void paintEvent(QPaintEvent *) override
    {
        if (!m_hovering)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::hover));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        // The pencil's own rounded fill.
        const QRectF pencil = QRectF(m_edit->geometry());
        painter.setBrush(Theme::color(Theme::selected));
        painter.drawRoundedRect(pencil, 5, 5);
    }
    // Qt sends no leave event to a parent when the pointer moves onto its child, so the pencil
    // stays visible while the user reaches for it.
    void enterEvent(QEnterEvent *) override { setHovering(true); }
    void leaveEvent(QEvent *) override { setHovering(false); }

private:
    // Showing the pencil does not by itself redraw the whole row, hence the explicit update() for
    // the fill.
    void setHovering(bool hovering)
    {
        m_hovering = hovering;
        m_edit->setVisible(hovering);
        update();
    }

    StyledButton *m_edit;
    bool m_hovering = false;
};

} // namespace

// Builds one of two forms: a 40 by 40 square with just the badge, or a 44 high row with badge,
// title, chevron and page count. The badge and labels start empty and are filled by the refresh()
// at the end, which therefore needs them built.
ProductSwitcher::ProductSwitcher(AppState &state, bool compact, QWidget *parent)
    : QWidget(parent), m_state(state), m_compact(compact)
{
    auto *outer = Box::row(this);
    m_button = new StyledButton(LinkButtonStyle(), QString(), this);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(m_button);
    auto *content = new QHBoxLayout(m_button);
    if (compact) {
        setFixedSize(40, 40);
        content->setContentsMargins(0, 0, 0, 0);
        m_badge = new ProductBadge(std::nullopt, 30, m_button);
        content->addWidget(m_badge, 0, Qt::AlignCenter);
    } else {
        setFixedHeight(44);
        content->setContentsMargins(6, 0, 6, 0);
        content->setSpacing(10);
        m_badge = new ProductBadge(std::nullopt, 30, m_button);
        content->addWidget(m_badge);
        auto *column = new QVBoxLayout;
        column->setSpacing(1);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(5);
        auto *title = new ElidedLabel(QString(), m_button);
        followTheme(title, [title] {
            title->setFont(Theme::font(15, QFont::DemiBold));
            SidebarParts::setTextColour(title, Theme::textStrong);
        });
        m_title = title;
        titleRow->addWidget(title, 0);
        auto *chevron = new SymbolView(u"chevron.down"_s, 9, Theme::textMuted, m_button);
        titleRow->addWidget(chevron);
        // Takes up the spare width, so the chevron stays next to a short title instead of moving
        // to the far edge.
        titleRow->addStretch(1);
        column->addLayout(titleRow);
        auto *count = new ElidedLabel(QString(), m_button);
        followTheme(count, [count] {
            count->setFont(Theme::font(11));
            SidebarParts::setTextColour(count, Theme::textFaint);
        });
        m_count = count;
        column->addWidget(m_count);
        content->addLayout(column, 1);
    }
    connect(m_button, &QAbstractButton::clicked, this, [this] { setOpen(!isOpen()); });
    // The face depends on which product is selected, on the product's own data and on the page
    // count, so a change to any of these three has to refresh it.
    connect(&state, &AppState::selectedProductIDChanged, this, &ProductSwitcher::refresh);
    connect(&state, &AppState::storeProductsChanged, this, &ProductSwitcher::refresh);
    connect(&state, &AppState::storePageListChanged, this, &ProductSwitcher::refresh);
    refresh();
}

// deleteLater() waits for the event loop, so a panel that is still handling a click is not
// destroyed at this point. That can happen when choosing a product replaces the view that holds
// this switcher.
ProductSwitcher::~ProductSwitcher()
{
    if (m_panel)
        m_panel->deleteLater();
}

// Reads the state directly rather than m_face, as countText() does, so neither depends on a
// refresh() having run.
QString ProductSwitcher::titleText() const
{
    return ProductSwitcherModel::title(m_state.selectedProduct());
}

QString ProductSwitcher::countText() const
{
    return ProductSwitcherModel::pageCountLine(int(m_state.pages().size()));
}

// m_face holds nothing before the first call, and an empty optional differs from any Face, so that
// call fills the widgets. Later calls with an equal Face return early.
void ProductSwitcher::refresh()
{
    ProductSwitcherModel::Face next = ProductSwitcherModel::face(m_state, m_compact);
    if (m_face == next)
        return;
    m_face = std::move(next);
    m_badge->setProduct(m_face->product);
    // The title and count labels exist in the wide form only.
    if (m_title) {
        m_title->setFullText(m_face->title);
        m_count->setFullText(m_face->pageCountLine);
    }
    m_button->setToolTip(plainToolTip(m_face->toolTip));
}

Popover *ProductSwitcher::panel() const
{
    return m_panel;
}

ProductSettingsSheet *ProductSwitcher::settingsSheet() const
{
    return m_settings;
}

// Closing hides the panel without deleting it, so having a panel is not enough: it must also be
// visible.
bool ProductSwitcher::isOpen() const
{
    return m_panel && m_panel->isVisible();
}

// Asking for the current state does nothing. Past that check, a request to close means isOpen()
// was true, so m_panel can be used without another test.
void ProductSwitcher::setOpen(bool open)
{
    if (open == isOpen())
        return;
    if (!open) {
        m_panel->hide();
        return;
    }
    buildPanel();
    // The compact square opens the panel at its side, the wide row below itself.
    m_panel->present(this, m_compact ? Popover::Edge::trailing : Popover::Edge::bottom);
    update();
}

// Replaces the panel of the previous opening. The rows are a snapshot: refresh() updates the
// button, not an open panel.
void ProductSwitcher::buildPanel()
{
    if (m_panel)
        m_panel->deleteLater();
    m_panel = new Popover(260, 8, 2, this);
    // The fill in paintEvent() depends on isOpen(), so closing needs a repaint just as setOpen()
    // asks for one after opening.
    connect(m_panel, &Popover::closed, this, [this] { update(); });
    QVBoxLayout *column = m_panel->column();
    auto *header = makeLabel(u"Productos"_s, {11, Theme::textFaint, QFont::Medium}, m_panel);
    header->setFixedHeight(22);
    header->setContentsMargins(8, 0, 8, 0);
    column->addWidget(header);
    for (const Product &product : m_state.products()) {
        const bool selected = m_state.selectedProductID() == product.id;
        // The callbacks run long after this loop, so they capture the id and the product by value
        // and not the loop's reference.
        const QUuid id = product.id;
        column->addWidget(new ProductRow(
            product, selected, [this, id] { select(id); }, [this, product] { edit(product); }, m_panel));
    }
    auto *divider = new QWidget(m_panel);
    divider->setFixedHeight(1);
    // A plain QWidget paints no background of its own; with this set it fills its single pixel of
    // height with the palette's Window colour, set below.
    divider->setAutoFillBackground(true);
    followTheme(divider, [divider] {
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, Theme::color(Theme::borderStrong));
        divider->setPalette(palette);
    });
    column->addSpacing(6);
    column->addWidget(divider);
    column->addSpacing(6);
    auto *create = new StyledButton(AccentButtonStyle(), QString(), m_panel);
    create->setToolTip(u"Crear otro producto con sus propias páginas"_s);
    auto *label = Box::row(create, 6, {12, 0, 12, 0});
    // This stretch and the matching one at the end centre the plus and the text in the button.
    label->addStretch(1);
    label->addWidget(new SymbolView(u"plus"_s, 11, Theme::onPrimary, create));
    auto *text = new QLabel(u"Nuevo producto"_s, create);
    followTheme(text, [text] { text->setFont(Theme::font(12, QFont::DemiBold)); });
    label->addWidget(text);
    label->addStretch(1);
    connect(create, &QAbstractButton::clicked, this, &ProductSwitcher::requestNewProduct);
    column->addWidget(create);
}

// Closes the panel before the selection starts. The local reference to the state keeps the last
// line from reading m_state through a switcher that may be gone.
void ProductSwitcher::select(const QUuid &productID)
{
    setOpen(false);
    AppState &state = m_state; // the new product's views may replace this one
    startStateTask(state, state.selectProduct(productID));
}

// Editing leaves the selected product as it is. A sheet from an earlier call is discarded first,
// so the switcher keeps a single one.
void ProductSwitcher::edit(const Product &product)
{
    setOpen(false);
    if (m_settings)
        m_settings->deleteLater();
    // The window is the parent, not the switcher, so the sheet and a save running in it survive
    // when the switcher is replaced.
    m_settings = new ProductSettingsSheet(m_state, product, window());
    m_settings->setAttribute(Qt::WA_DeleteOnClose);
    m_settings->open();
}

// Creates nothing itself: whoever listens to newProductRequested() does, with the panel already
// told to close.
void ProductSwitcher::requestNewProduct()
{
    setOpen(false);
    Q_EMIT newProductRequested();
}

// An open panel counts like hovering, so the button stays filled when the pointer leaves it for
// the panel.
void ProductSwitcher::paintEvent(QPaintEvent *)
{
    if (!m_hovering && !isOpen())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::hover));
    const double radius = m_compact ? 8 : 6;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

void ProductSwitcher::enterEvent(QEnterEvent *)
{
    m_hovering = true;
    update();
}

void ProductSwitcher::leaveEvent(QEvent *)
{
    m_hovering = false;
    update();
}

} // namespace tavorn
