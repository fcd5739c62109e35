#pragma once

#include "model/Product.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace tavorn {

class AppState;
class Popover;
class ElidedLabel;
class ProductBadge;
class ProductSettingsSheet;
class StyledButton;

// The texts of the switcher.
namespace ProductSwitcherModel {

// The product's name, or "Tavorn" with none selected.
QString title(const std::optional<Product> &product);
// "Producto sin páginas", "Producto · 1 página", "Producto · <n> páginas".
QString pageCountLine(int pages);
QString toolTip(const std::optional<Product> &product, bool compact);
QString rowToolTip(const Product &product, bool selected);

// What the switcher shows; it redraws only when this changes.
struct Face
{
    std::optional<Product> product;
    QString title;
    QString pageCountLine;
    QString toolTip;

    bool operator==(const Face &) const = default;
};
Face face(const AppState &state, bool compact);

} // namespace ProductSwitcherModel

// The control at the top of the sidebar that names the product being worked
// on: the badge, name and page count (the badge alone on the icon rail). It
// opens a panel of every product, from which the user opens one, opens the
// settings of any of them, or asks for a new product.
class ProductSwitcher final : public QWidget
{
    Q_OBJECT
public:
    ProductSwitcher(AppState &state, bool compact, QWidget *parent = nullptr);
    ~ProductSwitcher() override;

    bool compact() const { return m_compact; }
    bool isOpen() const;
    void setOpen(bool open);
    // The panel while open, else null.
    Popover *panel() const;
    // The settings sheet while one is shown.
    ProductSettingsSheet *settingsSheet() const;

    // The panel's actions; each closes the panel first.
    void select(const QUuid &productID);
    void edit(const Product &product);
    void requestNewProduct();

    StyledButton *button() const { return m_button; }
    ProductBadge *badge() const { return m_badge; }
    QString titleText() const;
    QString countText() const;

Q_SIGNALS:
    // "Nuevo producto": the main window presents the new-product form.
    void newProductRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refresh();
    void buildPanel();

    AppState &m_state;
    bool m_compact;
    bool m_hovering = false;
    StyledButton *m_button;
    ProductBadge *m_badge;
    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_count = nullptr;
    QPointer<Popover> m_panel;
    QPointer<ProductSettingsSheet> m_settings;
    std::optional<ProductSwitcherModel::Face> m_face;
};

} // namespace tavorn
