/*
 * Builds one clickable card from a fixed copy of its model entry: a preview box of constant height
 * above the lines of text. The constructor makes only the light parts; the costly web view comes
 * and goes through makePreview() and dropPreview(), which the gallery calls as the card nears or
 * leaves the visible part. Since nothing here updates the entry, a changed one needs a new card.
 * Painting draws the panel and outline by hand, and a mask fits the preview into the rounded top.
 */
#include "sketches/SketchGalleryCard.h"

#include "app/AppState.h"
#include "editor/EditorWidgets.h"
#include "platform/RelativeDate.h"
#include "sketches/SketchGalleryView.h"
#include "sketches/SketchWebView.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/MonoFont.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/PointingHand.h"
#include "ui/style/Spinner.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int radius = 10;

} // namespace

SketchGalleryCard::SketchGalleryCard(AppState &state, const SketchGalleryModel::Card &card, QWidget *parent)
    : QAbstractButton(parent), m_card(card)
{
    setObjectName(u"sketchGalleryCard"_s);
    setFocusPolicy(Qt::NoFocus);
    pointingHand(this, true);
    setToolTip(plainToolTip(card.help));
    setAccessibleName(card.title);
    // Inside the outline.
    auto *column = Box::column(this, 0, {1, 1, 1, 1});

    // The fixed height keeps the card's size the same with a preview, a spinner or neither, so
    // making or dropping previews while scrolling does not move the grid. Mouse events pass
    // through to the button beneath.
    m_previewBox = new QWidget(this);
    m_previewBox->setFixedHeight(SketchGalleryView::previewHeight);
    m_previewBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *preview = Box::column(m_previewBox);
    // The spinner is decided once: when the HTML arrives the model's entry differs, and the
    // gallery puts a new card in place of this one.
    if (!card.html) {
        m_spinner = new Spinner(16, m_previewBox);
        preview->addWidget(m_spinner, 0, Qt::AlignCenter);
    }
    column->addWidget(m_previewBox);

    auto *text = new QWidget(this);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *lines = Box::column(text, 4, {12, 12, 12, 12});
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    QLabel *code = makeLabel(card.code, LabelLook::caption(), text);
    code->setObjectName(u"galleryCode"_s);
    followTheme(code, [code] { code->setFont(monoFont(11)); });
    top->addWidget(code);
    top->addStretch(1);
    QLabel *version = makeLabel(u"v"_s + QString::number(card.version), LabelLook::caption(), text);
    version->setObjectName(u"galleryVersion"_s);
    top->addWidget(version);
    lines->addLayout(top);
    ElidedLabel *title = EditorWidgets::elidedLabel(Theme::textStrong, 13, text, QFont::Medium);
    title->setFullText(card.title);
    lines->addWidget(title);
    QLabel *when = makeLabel(RelativeDate::format(card.editedAt, state.clock().now()), LabelLook::secondary(), text);
    when->setObjectName(u"galleryWhen"_s);
    lines->addWidget(when);
    column->addWidget(text);
}

bool SketchGalleryCard::showsSpinner() const
{
    return m_spinner != nullptr;
}

// Does nothing when a preview exists or there is no HTML, so the gallery can call it on every
// scroll step.
void SketchGalleryCard::makePreview()
{
    if (m_preview || !m_card.html)
        return;
    m_preview = SketchWebView::create(m_previewBox);
    m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A preview is a picture: the gallery scrolls, the card does not.
    m_preview->setScrollBarsShown(false);
    // Not interactive, with no pins, highlight or pending point: SketchDocument::page() then puts
    // the 0.35 zoom rule before the HTML and adds no pin layer.
    m_preview->setContent(SketchWebContent{*m_card.html, false, {}, std::nullopt, std::nullopt});
    m_previewBox->layout()->addWidget(m_preview);
    m_preview->show();
    // Sets the mask again without a real resize; the null event keeps the base class out of it.
    resizeEvent(nullptr);
}

// Deleting a null pointer is harmless, and the layout lets go of a deleted widget by itself. The
// HTML stays in m_card, so makePreview() can build the view again.
void SketchGalleryCard::dropPreview()
{
    delete m_preview;
    m_preview = nullptr;
}

// The width is the grid's narrowest column; the height comes from the column layout through the
// base class.
QSize SketchGalleryCard::sizeHint() const
{
    return {SketchGalleryView::minimumColumn, QAbstractButton::sizeHint().height()};
}

// The event may be null, as makePreview() passes it.
void SketchGalleryCard::resizeEvent(QResizeEvent *event)
{
    if (event)
        QAbstractButton::resizeEvent(event);
    // The preview's top corners follow the card's rounded ones.
    const QRect box = m_previewBox->rect();
    // The shape reaches 10 px below the box so that only its top corners look rounded: a box 180
    // px high gives a shape of 190, whose lower curves start at 181, out of sight. The radius is
    // one less than the card's because the box lies 1 px inside the outline.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(box.adjusted(0, 0, 0, radius)), radius - 1, radius - 1);
    m_previewBox->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void SketchGalleryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward centres the 1 px pen on whole pixels, so the outline stays sharp and is
    // not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Theme::color(Theme::panel));
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.drawRoundedRect(box, radius, radius);
    // A faint black wash while pressed. It is painted before the children, so an opaque preview
    // covers it.
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 20));
        painter.drawRoundedRect(box, radius, radius);
    }
}

} // namespace tavorn
