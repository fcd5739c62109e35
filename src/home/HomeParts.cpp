/*
 * Builds the widgets a home is laid out from: links, sections, captions, empty states, cards and
 * clickable rows. HomeCard stacks rows and other content under its header in m_body, and HomeRow
 * puts a page's glyph, code and title on top of the hover and click behaviour of HomeButton.
 * Colours and fonts are fetched from Theme inside followTheme callbacks or while painting, because
 * a QColor or QFont already set on a widget would keep its old value.
 */
#include "home/HomeParts.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/KindIcon.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PointingHand.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Sets the three text roles together, so the colour holds whichever of them the widget paints
// with. The rest of the palette is kept, and homeLink runs this again from its followTheme
// callback.
void tintText(QWidget *widget, ColorPair colour)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, Theme::color(colour));
    widget->setPalette(palette);
}

QLabel *monoLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    followTheme(label, [label] {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(Theme::s(11));
        label->setFont(mono);
        setLabelColor(label, Theme::textFaint);
    });
    return label;
}

} // namespace

StyledButton *homeLink(const QString &text, double size, QFont::Weight weight, ColorPair colour, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), text, parent);
    button->setToolTip(text);
    followTheme(button, [button, size, weight, colour] {
        button->setFont(Theme::font(size, weight));
        tintText(button, colour);
    });
    return button;
}

QWidget *homeSection(const std::optional<QString> &title, QWidget *content, QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *stack = Box::column(section, 14, {0, 0, 0, 28});
    auto *hairline = new QWidget(section);
    hairline->setFixedHeight(1);
    hairline->setAutoFillBackground(true);
    followTheme(hairline, [hairline] {
        QPalette palette = hairline->palette();
        palette.setColor(QPalette::Window, Theme::color(Theme::border));
        hairline->setPalette(palette);
    });
    stack->addWidget(hairline);
    if (title) {
        QLabel *heading = themedLabel(*title, 13, QFont::DemiBold, Theme::textStrong, section);
        heading->setTextFormat(Qt::PlainText);
        stack->addWidget(heading);
    }
    // The section becomes the content's parent whatever parent it was built with, so deleting the
    // section deletes the content too.
    content->setParent(section);
    stack->addWidget(content);
    return section;
}

QWidget *homeLabel(const QString &text, QWidget *parent)
{
    QLabel *label = themedLabel(text, 11, QFont::Normal, Theme::textFaint, parent);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(0, 6, 0, 2);
    return label;
}

// The action runs inside the button's click, so one that may delete this widget has to defer its
// work, as cardWidget does. Without a button the action is dropped uncalled.
QWidget *homeEmpty(const QString &text, const std::optional<QString> &button, std::function<void()> action,
                   QWidget *parent)
{
    auto *empty = new QWidget(parent);
    empty->setObjectName(u"homeEmpty"_s);
    auto *stack = Box::column(empty, 8);
    auto *sentence = new WrappedText(empty);
    sentence->setText(text);
    sentence->setColor(Theme::textFaint);
    followTheme(sentence, [sentence] { sentence->setTextFont(Theme::font(13)); });
    stack->addWidget(sentence);
    if (button) {
        auto *quiet = new StyledButton(QuietButtonStyle(false), *button, empty);
        quiet->setToolTip(*button);
        QObject::connect(quiet, &StyledButton::clicked, empty, std::move(action));
        stack->addWidget(quiet, 0, Qt::AlignLeft);
    }
    return empty;
}

HomeCard::HomeCard(const QString &title, std::optional<qsizetype> count, const std::optional<QString> &more,
                   QWidget *parent)
    : QWidget(parent), m_body(new QVBoxLayout)
{
    setObjectName(u"homeCard"_s);
    setAccessibleName(title);
    setMinimumHeight(150);
    // Rows reach 8 into the side margins with their hover fill; the rest
    // of the content keeps the whole 16.
    auto *stack = Box::column(this, 0, {8, 16, 8, 16});
    auto *header = new QWidget(this);
    // 24 for the title line plus the row's 8 of bottom margin. The row's 8 at the left adds to the
    // card's 8 and puts the title 16 in.
    header->setFixedHeight(24 + 8);
    auto *row = Box::row(header, 8, {8, 0, 8, 8});
    QLabel *name = themedLabel(title, 13, QFont::DemiBold, Theme::textStrong, header);
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name);
    if (count) {
        QLabel *number = themedLabel(QString::number(*count), 0, QFont::Normal, Theme::textFaint, header);
        number->setObjectName(u"homeCardCount"_s);
        row->addWidget(number);
    }
    row->addStretch(1);
    // m_more stays null without this text, so callers test moreButton() before using it.
    if (more) {
        m_more = homeLink(*more, 12, QFont::Normal, Theme::textMuted, header);
        m_more->setObjectName(u"homeCardMore"_s);
        connect(m_more, &StyledButton::clicked, this, &HomeCard::moreClicked);
        row->addWidget(m_more);
    }
    stack->addWidget(header);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    // m_body was created without a parent and gets its owner here. The stretch after it takes up
    // spare height, which keeps the rows at the top of a card held open by its 150 minimum.
    stack->addLayout(m_body);
    stack->addStretch(1);
}

void HomeCard::addRow(QWidget *row)
{
    m_body->addWidget(row);
}

// Adds 8 to the widget's own side margins, which with the card's 8 makes 16: a caption from
// homeLabel goes from (0, 6, 0, 2) to (8, 6, 8, 2). The sum is stored on the widget, so adding the
// same one twice would indent it twice.
void HomeCard::addContent(QWidget *content)
{
    const QMargins margins = content->contentsMargins();
    content->setContentsMargins(margins + QMargins(8, 0, 8, 0));
    m_body->addWidget(content);
}

void HomeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path, so the path runs half a pixel inside. In a card 200
    // wide it goes from 0.5 to 199.5 and the stroke ends exactly at 0 and 200, unclipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = Theme::color(Theme::raised);
    fill.setAlphaF(0.55f);
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);
}

HomeButton::HomeButton(bool fillsOnHover, QWidget *parent) : QAbstractButton(parent), m_fillsOnHover(fillsOnHover)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pointingHand(this, true);
}

void HomeButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HomeButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// QAbstractButton leaves painting to its subclasses, so the fill is all the button draws itself;
// child widgets paint on top of it.
void HomeButton::paintEvent(QPaintEvent *)
{
    if (!m_fillsOnHover || !m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::hover));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

// The page is copied, so page() stays valid when the model the row was built from is replaced.
HomeRow::HomeRow(const PageSummary &page, bool showKind, QWidget *trailing, QWidget *parent)
    : HomeButton(true, parent), m_page(page)
{
    setObjectName(u"homeRow"_s);
    setFixedHeight(32);
    setAccessibleName(page.title);
    auto *row = Box::row(this, 10, {8, 0, 8, 0});
    if (showKind)
        row->addWidget(new KindIcon(page.kind, 13, this));
    else
        row->addWidget(new StatusIcon(page.status, 13, this));
    if (const std::optional<QString> code = page.code(); code && !code->isEmpty()) {
        QLabel *label = monoLabel(*code, this);
        label->setMinimumWidth(30);
        row->addWidget(label);
    }
    auto *title = new ElidedLabel(page.title, this);
    title->setObjectName(u"homeRowTitle"_s);
    followTheme(title, [title] { setLabelColor(title, Theme::text); });
    row->addWidget(title, 1);
    row->addSpacing(8);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing);
    }
    // Comes last, once `trailing` has its parent: findChildren walks every descendant, and each
    // must let the mouse through for clicks to reach the row. A child added after this loop would
    // take them instead.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QWidget *homeTrailingText(const QString &text, QWidget *parent)
{
    QLabel *label = themedLabel(text, 12, QFont::Normal, Theme::textFaint, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace tavorn
