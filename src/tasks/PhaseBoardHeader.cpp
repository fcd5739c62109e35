/*
 * Lays out the board's header bar and turns its controls into one filter. The search text, the
 * chosen area and the changes switch each write their own field of m_filter first and then emit
 * filterChanged, so a listener that reads filter() during the signal sees the new value. The
 * signal carries no data, and the count comes back from outside through setCount. The request
 * button stays out of the filter and opens its sheet through the shared state.
 */
#include "tasks/PhaseBoardHeader.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "tasks/BoardModePicker.h"
#include "ui/style/AreaColor.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ColorDot.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace tavorn {

namespace {

// A rounded box in the window colour, outlined in the border colour or,
// while `highlighted`, in the accent at 60 %.
class FieldFace final : public QWidget
{
public:
    using QWidget::QWidget;

    void setHighlighted(bool highlighted)
    {
        m_highlighted = highlighted;
        update();
    }

protected:
    // Colours are looked up at paint time, so the face stores just the flag and no colour that
    // could go out of date.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor line = Theme::color(m_highlighted ? Theme::accent : Theme::border);
        if (m_highlighted)
            line.setAlphaF(0.6f);
        painter.setPen(QPen(line, 1));
        painter.setBrush(Theme::color(Theme::window));
        // A pen of width 1 is centred on its path, so the box is inset by half a pixel to keep the
        // stroke whole. For a 200 by 26 box the path runs from 0.5 to 199.5 across, and the stroke
        // covers 0 to 200.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    bool m_highlighted = false;
};

// Limit in pixels for the area name on the button, measured with the label's own font in
// showAreaFilter.
constexpr int areaLabelWidth = 180;

// A menu entry shows its text as written: "&" is no shortcut mark.
QString menuText(const QString &text)
{
    // Works on a copy, since replace changes the string in place: "A&B" becomes "A&&B", which the
    // menu draws as "A&B".
    QString escaped = text;
    return escaped.replace(u'&', u"&&"_s);
}

} // namespace

PhaseBoardHeader::PhaseBoardHeader(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"phaseBoardHeader"_s);
    setFixedHeight(46);
    auto *row = Box::row(this, 10, {44, 0, 16, 0});
    row->addWidget(new SymbolView(u"rectangle.split.3x1"_s, 12, Theme::textMuted, this));
    row->addWidget(themedLabel(u"Tablero"_s, 13, QFont::DemiBold, Theme::textStrong, this));
    row->addWidget(new BoardModePicker(state, this));
    // Shows the text for zero until the first setCount call.
    m_count = themedLabel(PhaseBoard::countText(0), 12, QFont::Normal, Theme::textFaint, this);
    m_count->setObjectName(u"boardCount"_s);
    row->addWidget(m_count);
    row->addStretch(1);
    row->addWidget(makeSearchBox());
    // m_area is set after makeAreaButton has returned, so nothing that runs during that call may
    // use it; the click handler in there reads it later, when the button is pressed.
    m_area = makeAreaButton();
    row->addWidget(m_area);

    m_changes = new StyledButton(QuietButtonStyle(false), u"Cambios"_s, this);
    m_changes->setObjectName(u"onlyChanges"_s);
    m_changes->setCheckable(true);
    m_changes->setToolTip(u"Ver solo los cambios pequeños"_s);
    // Reacts to toggled, not clicked, so a setChecked call from code updates the fill and the
    // filter too.
    connect(m_changes, &QAbstractButton::toggled, this, [this](bool on) {
        // Switched on, it takes the primary fill.
        m_changes->setButtonStyle(QuietButtonStyle(on));
        m_filter.onlyChanges = on;
        Q_EMIT filterChanged();
    });
    row->addWidget(m_changes);

    m_requestChange = new StyledButton(QuietButtonStyle(false), u"Pedir un cambio"_s, this);
    m_requestChange->setObjectName(u"requestChange"_s);
    m_requestChange->setSymbol(u"hammer"_s);
    m_requestChange->setToolTip(
        u"Un cambio pequeño en el código, como un color o un texto: queda como tarjeta (Ctrl+Mayús+N)"_s);
    connect(m_requestChange, &QAbstractButton::clicked, this,
            [this] { m_state.sheets().setShowingRequestChange(true); });
    row->addWidget(m_requestChange);
}

QWidget *PhaseBoardHeader::makeSearchBox()
{
    auto *box = new FieldFace(this);
    box->setObjectName(u"boardSearchBox"_s);
    box->setFixedSize(200, 26);
    box->setToolTip(u"Buscar una spec del tablero por título o código"_s);
    auto *row = Box::row(box, 6, {8, 0, 8, 0});
    row->addWidget(new SymbolView(u"magnifyingglass"_s, 11, Theme::textFaint, box));
    m_search = new QLineEdit(box);
    m_search->setObjectName(u"boardSearch"_s);
    m_search->setFrame(false);
    m_search->setPlaceholderText(u"Filtrar tarjetas"_s);
    m_search->setAccessibleName(u"Filtrar tarjetas"_s);
    m_search->setToolTip(box->toolTip());
    // The base is transparent so that the face drawn by the surrounding box shows through the line
    // edit.
    followTheme(m_search, [this] {
        m_search->setFont(Theme::font(12));
        QPalette palette = m_search->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::color(Theme::text));
        palette.setColor(QPalette::PlaceholderText, Theme::color(Theme::textFaint));
        m_search->setPalette(palette);
    });
    // The handler uses m_clear, which is created further down, so no text may be set on the field
    // before this method has finished.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter.query = text;
        m_clear->setVisible(PhaseBoard::showsClearButton(text));
        Q_EMIT filterChanged();
    });
    row->addWidget(m_search, 1);
    m_clear = new StyledButton(LinkButtonStyle(), QString(), box);
    m_clear->setObjectName(u"clearSearch"_s);
    m_clear->setSymbol(u"xmark.circle.fill"_s);
    m_clear->setSymbolSize(11);
    m_clear->setToolTip(u"Quitar el filtro"_s);
    m_clear->setAccessibleName(u"Quitar el filtro"_s);
    m_clear->setVisible(false);
    // Clearing the field fires textChanged, and the handler above then empties the query, hides
    // this button and emits filterChanged. Nothing else has to be reset here.
    connect(m_clear, &QAbstractButton::clicked, m_search, &QLineEdit::clear);
    row->addWidget(m_clear);
    return box;
}

StyledButton *PhaseBoardHeader::makeAreaButton()
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), this);
    button->setObjectName(u"areaMenu"_s);
    button->setToolTip(u"Ver solo las specs de un área"_s);
    auto *outer = Box::row(button);
    auto *face = new FieldFace(button);
    face->setFixedHeight(26);
    // The face covers the whole button; this attribute makes it and its children, label and dot
    // included, invisible to the mouse, so the button itself is the target of the click.
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(face);
    m_areaFace = face;
    auto *row = Box::row(face, 6, {10, 0, 10, 0});
    m_areaDot = new ColorDot(7, face);
    m_areaDot->setObjectName(u"areaMenuDot"_s);
    row->addWidget(m_areaDot);
    m_areaLabel = themedLabel(QString(), 12, QFont::Normal, Theme::textMuted, face);
    m_areaLabel->setObjectName(u"areaMenuLabel"_s);
    row->addWidget(m_areaLabel);
    row->addWidget(new SymbolView(u"chevron.down"_s, 8, Theme::textMuted, face));
    // The shortened text depends on the font and the colours on the theme, so both are worked out
    // again through showAreaFilter. That method uses the face, the dot and the label, which must
    // all exist by now.
    followTheme(m_areaLabel, [this] { showAreaFilter(); });
    connect(button, &QAbstractButton::clicked, this, [this] {
        QMenu *menu = buildAreaMenu();
        // popup takes global coordinates and returns at once; the choice arrives later through the
        // actions' triggered signals.
        menu->popup(m_area->mapToGlobal(QPoint(0, m_area->height() + 4)));
    });
    return button;
}

// Builds a new menu on each call, so the entries match the areas the state holds now.
QMenu *PhaseBoardHeader::buildAreaMenu()
{
    // Closing deletes a menu and empties the QPointer. One that is still open, or was built and
    // never shown, is let go here.
    if (m_areaMenu)
        m_areaMenu->deleteLater();
    auto *menu = new QMenu(this);
    menu->setObjectName(u"areaMenuEntries"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_areaMenu = menu;
    connect(menu->addAction(u"Todas las áreas"_s), &QAction::triggered, this, [this] { setAreaFilter(std::nullopt); });
    const QStringList areas = m_state.areas();
    if (!areas.isEmpty())
        menu->addSeparator();
    // The action shows the escaped name but captures the raw one by value, so the filter gets
    // "A&B" and not "A&&B", and the capture outlives the list.
    for (const QString &area : areas)
        connect(menu->addAction(menuText(area)), &QAction::triggered, this, [this, area] { setAreaFilter(area); });
    menu->addSeparator();
    // An empty string means specs without an area, while nullopt means no area filter at all.
    connect(menu->addAction(u"Sin área"_s), &QAction::triggered, this, [this] { setAreaFilter(QString()); });
    return menu;
}

void PhaseBoardHeader::setAreaFilter(const std::optional<QString> &area)
{
    // An optional that holds an empty string differs from nullopt, so going from all areas to "Sin
    // área" counts as a change. Choosing the current entry again emits nothing.
    if (m_filter.areaFilter == area)
        return;
    m_filter.areaFilter = area;
    showAreaFilter();
    Q_EMIT filterChanged();
}

// Brings the button in line with the filter's three cases: nullopt gives muted text and a plain
// outline, an empty string gives strong text and the highlight without a dot, and a named area
// adds the dot in its colour.
void PhaseBoardHeader::showAreaFilter()
{
    const std::optional<QString> &area = m_filter.areaFilter;
    // A long area name is cut so the header keeps its items; the menu has it
    // whole.
    m_areaLabel->setText(
        m_areaLabel->fontMetrics().elidedText(PhaseBoard::areaLabel(area), Qt::ElideRight, areaLabelWidth));
    setLabelColor(m_areaLabel, area ? Theme::textStrong : Theme::textMuted);
    // m_areaFace is declared as a plain QWidget because FieldFace is local to this source file.
    // makeAreaButton stores a FieldFace in it, which the cast relies on.
    static_cast<FieldFace *>(m_areaFace)->setHighlighted(area.has_value());
    m_areaDot->setVisible(area && !area->isEmpty());
    if (area && !area->isEmpty())
        m_areaDot->setColor(AreaColor::of(*area));
}

void PhaseBoardHeader::setCount(qsizetype count)
{
    m_count->setText(PhaseBoard::countText(count));
}

void PhaseBoardHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A one-pixel line along the bottom edge: at a height of 46 it fills row 45.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
}

} // namespace tavorn
