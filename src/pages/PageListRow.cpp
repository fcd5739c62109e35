/*
 * Shows one page as a 44-pixel row: a StyledButton holds the status, code, title, badges and edit
 * time in a horizontal layout, while the row itself paints the hairline. Code and edit time sit in
 * fixed-width columns and the title takes what is left, so both columns line up from row to row.
 * The row keeps a copy of the page, which rewordEdited() and the context menu read.
 */
#include "pages/PageListRow.h"

#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "pages/AreaChip.h"
#include "pages/ListRowStyle.h"
#include "pages/ListText.h"
#include "pages/PageContextMenu.h"
#include "platform/RelativeDate.h"
#include "ui/style/AIWrittenBadge.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int rowHeight = 44;

constexpr int codeColumn = 40;
constexpr int dateColumn = 96;

// 96 points, or the room the longer relative dates take in this font, so the
// column stays one width in every row and its words are not cut.
int dateColumnWidth(const QFont &font)
{
    const QFontMetrics metrics(font);
    int width = dateColumn;
    // The wider sample wins: at 101 pixels the column becomes 102, while samples of 90 leave it at
    // 96.
    for (const QString &sample : {u"hace 59 minutos"_s, u"la semana pasada"_s})
        width = std::max(width, metrics.horizontalAdvance(sample) + 1);
    return width;
}

} // namespace

PageListRow::PageListRow(AppState &state, const PageSummary &page, bool showArea, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_page(page),
      m_button(new StyledButton(ListRowStyle(rowHeight - 1), QString(), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
    // The hairline below the button, drawn by the row.
    auto *outer = Box::row(this, Box::styleSpacing, {0, 0, 0, 1});
    // The button is 43 high and the bottom margin 1, which makes up the row's 44 and leaves the
    // hairline uncovered.
    outer->addWidget(m_button);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->setToolTip(tooltip(page));

    auto *row = Box::row(m_button, 14, {20, 0, 20, 0});
    row->addWidget(new StatusIcon(page.status, 14, m_button), 0, Qt::AlignVCenter);

    // A page without a code gets an empty text that still holds its column, so titles start at the
    // same place.
    auto *code = new ListText(page.code().value_or(QString()),
                              {.size = 12, .color = Theme::textFaint, .monospaced = true}, m_button);
    code->setColumnWidth(codeColumn);
    row->addWidget(code, 0, Qt::AlignVCenter);

    auto *title = new ListText(page.title, {.size = 14, .color = Theme::text}, m_button);
    title->setObjectName(u"title"_s);
    // With its hint ignored and a stretch of 1, a long title is cut with an ellipsis instead of
    // widening the row.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(title, 1, Qt::AlignVCenter);
    row->addSpacing(12);

    if (page.writtenBy)
        row->addWidget(new AIWrittenBadge(*page.writtenBy, true, m_button), 0, Qt::AlignVCenter);
    if (showsAreaChip(page, showArea))
        row->addWidget(new AreaChip(*page.area, m_button), 0, Qt::AlignVCenter);

    auto *edited = new ListText(RelativeDate::format(page.editedAt, state.clock().now()),
                                {.size = 12, .color = Theme::textFaint}, m_button);
    m_edited = edited;
    edited->setObjectName(u"edited"_s);
    // Measured in the label's own font, so the label must exist first.
    edited->setColumnWidth(dateColumnWidth(edited->textFont()));
    edited->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(edited, 0, Qt::AlignVCenter);

    // The click keeps its own copy of the id, as `page` may be gone by then; the menu reads m_page
    // through the row.
    const QUuid id = page.id;
    connect(m_button, &QAbstractButton::clicked, this, [&state, id] { selectLater(state, id); });
    PageContextMenu::attach(m_button, state, [this] { return m_page; });
}

void PageListRow::rewordEdited()
{
    const QString words = RelativeDate::format(m_page.editedAt, m_state.clock().now());
    if (words != m_edited->text())
        m_edited->setText(words);
}

QString PageListRow::tooltip(const PageSummary &page)
{
    return u"%1 · clic derecho para cambiar tipo, estado o área"_s.arg(page.status.label());
}

void PageListRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
}

bool PageListRow::showsAreaChip(const PageSummary &page, bool showArea)
{
    return showArea && page.area.has_value();
}

} // namespace tavorn
