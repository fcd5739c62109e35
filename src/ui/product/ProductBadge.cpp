/*
 * Chooses and paints a product's badge. ProductBadgeLook::of decides between picture, emoji and
 * letter from plain values, while the widget supplies those values and draws the result. The
 * picture is asked for at paint time, either from the preview or from the logo cache, and that
 * request is what may start a download. When the cache announces the address, the badge repaints
 * and finds the picture in memory.
 */
#include "ui/product/ProductBadge.h"

#include "platform/Text.h"
#include "ui/product/ProductLogo.h"
#include "ui/style/AreaColor.h"
#include "ui/style/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString appName = u"Tavorn"_s;

} // namespace

QString ProductBadgeLook::letter(const QString &name)
{
    const QString trimmed = Text::trimWhitespace(name);
    if (trimmed.isEmpty())
        return u"T"_s;
    // Cuts by grapheme rather than by QChar, so a letter with combining marks or a surrogate pair
    // stays whole.
    return Text::leftGraphemes(trimmed, 1).toUpper();
}

ProductBadgeLook ProductBadgeLook::of(const QString &icon, const QString &name, bool hasImage)
{
    ProductBadgeLook look;
    if (hasImage) {
        look.content = Content::image;
        look.outlined = true;
    } else if (!icon.isEmpty()) {
        look.content = Content::emoji;
        look.text = icon;
        look.outlined = true;
    } else {
        look.content = Content::letter;
        look.text = letter(name);
        // The untrimmed name: a name of spaces takes their colour.
        look.base = AreaColor::of(name.isEmpty() ? appName : name);
    }
    return look;
}

ProductBadge::ProductBadge(const QString &icon, const QString &name, const std::optional<QString> &logo,
                           const std::optional<QImage> &preview, double size, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_name(name), m_logo(logo), m_preview(preview), m_size(size)
{
    setFixedSize(sizeHint());
    follow(ProductLogo::shared());
}

// Starts with empty content through the other constructor, then fills it by the same path that
// later product changes take.
ProductBadge::ProductBadge(const std::optional<Product> &product, double size, QWidget *parent)
    : ProductBadge(QString(), QString(), std::nullopt, std::nullopt, size, parent)
{
    setProduct(product);
}

void ProductBadge::setProduct(const std::optional<Product> &product)
{
    // Either way the preview is cleared, so an unsaved picture does not carry over to another
    // product.
    if (product)
        setContent(product->icon, product->name, product->logoURL, std::nullopt);
    else
        setContent(QString(), QString(), std::nullopt, std::nullopt);
}

void ProductBadge::setContent(const QString &icon, const QString &name, const std::optional<QString> &logo,
                              const std::optional<QImage> &preview)
{
    m_icon = icon;
    m_name = name;
    m_logo = logo;
    m_preview = preview;
    update();
}

void ProductBadge::setLogos(ProductLogo &logos)
{
    follow(logos);
    update();
}

void ProductBadge::follow(ProductLogo &logos)
{
    // Drops the previous cache's connection first, otherwise its arrivals would still trigger
    // repaints. On the first call the handle is empty and disconnecting does nothing.
    disconnect(m_arrivals);
    m_logos = &logos;
    m_arrivals = connect(&logos, &ProductLogo::imageArrived, this, [this](const QString &address) {
        // With a preview the stored logo is not visible, so its arrival needs no repaint. A badge
        // without an address compares unequal to every address.
        if (!m_preview && m_logo == address)
            update();
    });
}

std::optional<QImage> ProductBadge::shownImage()
{
    if (m_preview)
        return m_preview;
    // The cache is held through a QPointer, which turns null if the cache is destroyed first; the
    // badge then falls back to its emoji or letter.
    if (m_logo && m_logos)
        return m_logos->image(*m_logo);
    return std::nullopt;
}

ProductBadgeLook ProductBadge::look()
{
    // Goes through shownImage(), so even asking for the look can start a download.
    return ProductBadgeLook::of(m_icon, m_name, shownImage().has_value());
}

QSize ProductBadge::sizeHint() const
{
    const int side = qRound(m_size);
    return {side, side};
}

void ProductBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const QRectF square(0, 0, m_size, m_size);
    const double radius = ProductBadgeLook::cornerRadius(m_size);
    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);

    // Fetched once and used for both the look and the drawing, so the image case below can
    // dereference it without another check.
    const std::optional<QImage> image = shownImage();
    const ProductBadgeLook look = ProductBadgeLook::of(m_icon, m_name, image.has_value());
    painter.save();
    // The clip gives all three kinds their rounded corners, as each of them fills the whole
    // square.
    painter.setClipPath(shape);
    switch (look.content) {
    case ProductBadgeLook::Content::image: {
        painter.fillRect(square, Theme::color(Theme::raised));
        // Fill the square, keeping the aspect; the clip cuts the overflow.
        const QSizeF fitted = QSizeF(image->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // Centres the scaled picture on the square. A 200x100 image on a side of 52 becomes 104x52
        // and starts at x = 26 - 52 = -26, so 26 pixels are cut from each side.
        const QRectF target(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawImage(target, *image);
        break;
    }
    case ProductBadgeLook::Content::emoji: {
        painter.fillRect(square, Theme::color(Theme::raised));
        QFont font = this->font();
        // Qt needs a pixel size above zero, hence the floor of 1. At the default side of 22 the
        // emoji gets 13 pixels and the letter below gets 11.
        font.setPixelSize(std::max(1, qRound(m_size * 0.6)));
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(Theme::color(Theme::text));
        painter.drawText(square, Qt::AlignCenter, look.text);
        break;
    }
    case ProductBadgeLook::Content::letter: {
        QLinearGradient gradient(square.topLeft(), square.bottomLeft());
        gradient.setColorAt(0, look.base.lighter(112));
        gradient.setColorAt(1, look.base.darker(118));
        painter.fillRect(square, gradient);
        QFont font = this->font();
        font.setPixelSize(std::max(1, qRound(m_size * 0.5)));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(square, Qt::AlignCenter, look.text);
        break;
    }
    }
    // Lifts the clip before the outline is drawn, so the clip's edge does not cut into the line.
    painter.restore();
    if (look.outlined) {
        const QRectF inside = square.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Theme::color(Theme::borderStrong), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inside, radius - 0.5, radius - 0.5);
    }
}

} // namespace tavorn
