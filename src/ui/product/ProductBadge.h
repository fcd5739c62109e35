#pragma once

#include "model/Product.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tavorn {

class ProductLogo;

// What a badge draws without its picture: the emoji, or the initial on a
// gradient of the name's colour.
struct ProductBadgeLook
{
    enum class Content { image, emoji, letter };
    Content content = Content::letter;
    // The emoji or the letter; empty for an image.
    QString text;
    // The gradient's colour, for the letter only.
    QColor base;
    // A Theme::borderStrong outline around an image or an emoji.
    bool outlined = false;

    static ProductBadgeLook of(const QString &icon, const QString &name, bool hasImage);
    // The first character of the trimmed name in upper case ("ß" gives
    // "SS"); "T" of Tavorn when nothing is left.
    static QString letter(const QString &name);
    static double cornerRadius(double size) { return size * 0.27; }
};

// The square, rounded badge of a product: its logo, else its emoji, else its
// initial on a gradient. A preview (a logo chosen but not saved) wins over
// the logo's address, which is then not consulted.
class ProductBadge final : public QWidget
{
    Q_OBJECT
public:
    ProductBadge(const QString &icon, const QString &name = {}, const std::optional<QString> &logo = std::nullopt,
                 const std::optional<QImage> &preview = std::nullopt, double size = 22, QWidget *parent = nullptr);
    // No product draws the application's initial on its colour.
    explicit ProductBadge(const std::optional<Product> &product, double size = 22, QWidget *parent = nullptr);

    void setProduct(const std::optional<Product> &product);
    void setContent(const QString &icon, const QString &name, const std::optional<QString> &logo,
                    const std::optional<QImage> &preview);
    // Where logos come from (ProductLogo::shared() unless told).
    void setLogos(ProductLogo &logos);

    double side() const { return m_size; }
    // The picture shown now; asking may start the logo's download.
    std::optional<QImage> shownImage();
    ProductBadgeLook look();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(ProductLogo &logos);

    QString m_icon;
    QString m_name;
    std::optional<QString> m_logo;
    std::optional<QImage> m_preview;
    double m_size;
    QPointer<ProductLogo> m_logos;
    QMetaObject::Connection m_arrivals;
};

} // namespace tavorn
