#include "ui/window/SidebarFooter.h"

#include "ai/ClaudeUsageRing.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "start/EngineLine.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/SidebarParts.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/WholeHeight.h"
#include "ui/window/AccountMenu.h"
#include "ui/window/SyncStatusView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The page search button.
StyledButton *pageSearchButton(AppState &state, const QString &help, QWidget *parent)
{
    auto *button = new StyledButton(HoverButtonStyle(), QString(), parent);
    button->setFixedSize(26, 26);
    auto *content = Box::row(button);
    content->addWidget(new SymbolView(u"magnifyingglass"_s, 13, Theme::textMuted, button), 0, Qt::AlignCenter);
    button->setToolTip(help);
    button->setAccessibleName(u"Buscar"_s);
    QObject::connect(button, &QAbstractButton::clicked, &state, [&state] { state.sheets().setShowingSearch(true); });
    return button;
}

} // namespace

SidebarFooter::SidebarFooter(AppState &state, QWidget *parent) : QWidget(parent)
{
    auto *column = Box::column(this, 8, {8, 8, 8, 0});
    m_engineLine = new EngineLine(state, this);
    column->addWidget(m_engineLine);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    // The sync state takes the free width, its button as wide as its text.
    row->addWidget(new SyncStatusView(state, false, this), 1);
    m_search = pageSearchButton(state, u"Buscar una página por título, código o área (Ctrl+K)"_s, this);
    // A shortcut of this button alone: it fires only while the full sidebar shows.
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), m_search);
    connect(shortcut, &QShortcut::activated, m_search, &QAbstractButton::click);
    row->addWidget(m_search);
    m_usage = new ClaudeUsageRing(state, this);
    row->addWidget(m_usage);
    m_account = new AccountMenu(state, this);
    row->addWidget(m_account);
    // The engine line wraps in a narrow sidebar; a short window squeezes the
    // rest of the sidebar, not the footer.
    keepWholeHeight(this);
}

void SidebarFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), Theme::color(Theme::border));
}

} // namespace tavorn
