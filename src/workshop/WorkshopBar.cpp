#include "workshop/WorkshopBar.h"

#include "ui/style/BoxLayouts.h"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int rowHeight = 46;
// The second row sits close under the first, with a margin below it.
constexpr int secondRowTop = 40;
constexpr int secondRowHeight = 32;
constexpr int twoRowsHeight = secondRowTop + secondRowHeight + 8;
constexpr int leadingPadding = 44;
constexpr int trailingPadding = 16;
constexpr int spacing = 10;
// The room the title keeps beside the actions before they move down.
constexpr int titleRoom = 120;

QHBoxLayout *row(QWidget *widget)
{
    auto *layout = Box::row(widget, spacing);
    return layout;
}

} // namespace

WorkshopBar::WorkshopBar(QWidget *parent)
    : QWidget(parent),
      m_identity(new QWidget(this)),
      m_actions(new QWidget(this)),
      m_identityRow(row(m_identity)),
      m_actionsRow(row(m_actions))
{
    setObjectName(u"workshopBar"_s);
    m_identity->setObjectName(u"workshopIdentity"_s);
    m_actions->setObjectName(u"workshopActions"_s);
    // A row asks again when what it holds changes: a button shown or hidden,
    // a new usage figure.
    m_identity->installEventFilter(this);
    m_actions->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
}

QSize WorkshopBar::sizeHint() const
{
    const int width
        = leadingPadding + m_identity->sizeHint().width() + spacing + m_actions->sizeHint().width() + trailingPadding;
    return {width, height()};
}

QSize WorkshopBar::minimumSizeHint() const
{
    return {2 * trailingPadding + m_actions->sizeHint().width(), height()};
}

bool WorkshopBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && (watched == m_identity || watched == m_actions)) {
        arrange();
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void WorkshopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void WorkshopBar::arrange()
{
    const int inner = std::max(0, width() - leadingPadding - trailingPadding);
    const int wanted = m_actions->sizeHint().width();
    const int identityMinimum = m_identity->minimumSizeHint().width() + titleRoom;
    m_twoRows = identityMinimum + spacing + wanted > inner;
    if (m_twoRows) {
        // The second row is clear of the window's controls at the leading
        // edge, so it takes the trailing padding on both sides.
        const int actions = std::min(wanted, width() - 2 * trailingPadding);
        m_identity->setGeometry(leadingPadding, 0, inner, rowHeight);
        m_actions->setGeometry(width() - trailingPadding - actions, secondRowTop, actions, secondRowHeight);
        setFixedHeight(twoRowsHeight);
    } else {
        const int actions = wanted;
        m_identity->setGeometry(leadingPadding, 0, inner - actions - spacing, rowHeight);
        m_actions->setGeometry(leadingPadding + inner - actions, 0, actions, rowHeight);
        setFixedHeight(rowHeight);
    }
}

} // namespace tavorn
