/*
 * Shows one page as a single button that fills the whole row, with icon, code, title, optional
 * area and badge laid out as children inside it. The page is read only while the constructor runs,
 * so a later edit shows up only in a new row. A click on the button calls the function the row was
 * given.
 */
#include "agents/ArrivedRow.h"

#include "pages/ListText.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/KindIcon.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/RowButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int rowHeight = 32;

} // namespace

// `open` is moved into the click handler and called there without a check, so it must hold a
// callable.
ArrivedRow::ArrivedRow(const PageSummary &page, bool isNew, std::function<void()> open, QWidget *parent)
    : QWidget(parent), m_button(new StyledButton(RowButtonStyle(false, rowHeight), QString(), this))
{
    setFixedHeight(rowHeight);
    auto *outer = Box::row(this);
    outer->addWidget(m_button);
    m_button->setToolTip(plainToolTip(toolTip(page)));
    // The button is built with an empty text because its label is made of child widgets, so its
    // accessible name has to be set here.
    m_button->setAccessibleName(page.title.isEmpty() ? u"Sin título"_s : page.title);

    auto *row = Box::row(m_button, 10, {12, 0, 12, 0});
    auto *icon = new KindIcon(page.kind, Theme::s(12), m_button);
    icon->setFixedWidth(16);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *code = new ListText(page.code().value_or(QString()),
                              {.size = 11, .color = Theme::textFaint, .monospaced = true}, m_button);
    code->setMinimumWidth(34);
    row->addWidget(code, 0, Qt::AlignVCenter);
    auto *title = new ListText(page.title.isEmpty() ? u"Sin título"_s : page.title,
                               {.size = 13, .color = Theme::textBody}, m_button);
    title->setObjectName(u"title"_s);
    // With an ignored width and the only stretch in the row, the title takes what the other
    // columns leave; a long one cannot push the area or the badge out.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(title, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    if (page.area) {
        auto *area = new ListText(*page.area, {.size = 11, .color = Theme::textMuted}, m_button);
        area->setObjectName(u"area"_s);
        row->addWidget(area, 0, Qt::AlignVCenter);
    }
    auto *mark = new ListText(badge(isNew),
                              {.size = 10, .weight = QFont::Medium, .color = isNew ? Theme::green : Theme::textFaint},
                              m_button);
    mark->setObjectName(u"badge"_s);
    mark->setColumnWidth(66);
    mark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(mark, 0, Qt::AlignVCenter);

    connect(m_button, &StyledButton::clicked, this, [open = std::move(open)] { open(); });
}

QString ArrivedRow::toolTip(const PageSummary &page)
{
    // Both values go in with one arg call, so a title that itself contains "%2" stays as stored.
    return u"Abrir %1 %2"_s.arg(page.code().value_or(QString()), page.title);
}

QString ArrivedRow::badge(bool isNew)
{
    return isNew ? u"Nueva"_s : u"Actualizada"_s;
}

} // namespace tavorn
