#include "ui/window/SyncStatusView.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/StatusDot.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString syncNowHint = u"Clic para sincronizar ahora."_s;

QString stateText(const SyncStatus &status, int pending)
{
    switch (status.type()) {
    case SyncStatus::Case::idle:
        if (pending < 1)
            return u"Sincronizado"_s;
        if (pending == 1)
            return u"1 cambio por subir"_s;
        return QString::number(pending) + u" cambios por subir"_s;
    case SyncStatus::Case::syncing:
        return u"Sincronizando…"_s;
    case SyncStatus::Case::offline:
        if (pending < 1)
            return u"Sin conexión"_s;
        return u"Sin conexión · "_s + QString::number(pending);
    case SyncStatus::Case::failed:
        return u"No se pudo sincronizar"_s;
    }
    return {};
}

ColorPair stateDot(const SyncStatus &status, int pending)
{
    switch (status.type()) {
    case SyncStatus::Case::idle:
        return pending < 1 ? Theme::green : Theme::accent;
    case SyncStatus::Case::syncing:
        return Theme::textMuted;
    case SyncStatus::Case::offline:
        return Theme::textFaint;
    case SyncStatus::Case::failed:
        return Theme::red;
    }
    return Theme::textMuted;
}

QString hint(const SyncStatus &status)
{
    switch (status.type()) {
    case SyncStatus::Case::idle:
    case SyncStatus::Case::syncing:
        return syncNowHint;
    case SyncStatus::Case::offline:
        return u"Lo que escribas se guarda en este ordenador y se sube al volver la conexión."_s;
    case SyncStatus::Case::failed:
        return status.message() + u"\nClic para reintentar."_s;
    }
    return {};
}

} // namespace

SyncStatusLook syncStatusLook(const SyncStatus &status, int pendingCount, const std::optional<PMJob> &job, bool compact)
{
    SyncStatusLook look;
    const bool jobRunning = job && job->running;
    look.text = jobRunning ? u"Tavorn: "_s + job->step : stateText(status, pendingCount);
    look.dot = jobRunning ? Theme::accent : stateDot(status, pendingCount);
    look.tooltip = compact ? look.text + u". "_s + hint(status) : hint(status);
    look.enabled = status.type() != SyncStatus::Case::syncing;
    return look;
}

SyncStatusView::SyncStatusView(AppState &state, bool compact, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_compact(compact),
      m_button(new StyledButton(LinkButtonStyle(), {}, this)),
      m_dot(new StatusDot(7, Theme::green, m_button))
{
    auto *row = Box::row(m_button, 8);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    if (compact) {
        row->setAlignment(m_dot, Qt::AlignCenter);
        m_button->setMinimumSize(22, 22);
    } else {
        m_text = new ElidedLabel(QString(), m_button);
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(m_text, &ElidedLabel::elidedChanged, this, &SyncStatusView::updateToolTip);
        row->addWidget(m_text, 1, Qt::AlignVCenter);
        followTheme(m_text, [label = m_text] {
            label->setFont(Theme::font(12));
            QPalette palette = label->palette();
            // Inside a button a label draws with the button's text role.
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
                palette.setColor(role, Theme::color(Theme::textMuted));
            label->setPalette(palette);
        });
    }

    connect(m_button, &QAbstractButton::clicked, this, [this] { startStateTask(m_state, m_state.sync()); });
    connect(&state, &AppState::syncStatusChanged, this, &SyncStatusView::refresh);
    connect(&state, &AppState::storeChanged, this, &SyncStatusView::refresh);
    connect(&state, &AppState::storePagesChanged, this, &SyncStatusView::refresh);
    connect(&state, &AppState::storePendingDeletesChanged, this, &SyncStatusView::refresh);
    connect(&state.ai(), &AIState::pmJobChanged, this, &SyncStatusView::refresh);
    refresh();
    m_hint = sizeHint();
}

QSize SyncStatusView::sizeHint() const
{
    return m_button->sizeHint().expandedTo(m_button->minimumSize());
}

QSize SyncStatusView::minimumSizeHint() const
{
    // A layout never makes the button narrower than its text (though a
    // short row squeezes it).
    return sizeHint();
}

bool SyncStatusView::event(QEvent *event)
{
    // The button's text or font changed its size: the parent's layout is
    // told only when the button's size changed.
    if (event->type() == QEvent::LayoutRequest) {
        placeButton();
        if (std::exchange(m_hint, sizeHint()) != m_hint)
            updateGeometry();
    }
    return QWidget::event(event);
}

void SyncStatusView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void SyncStatusView::placeButton()
{
    // Where a box layout puts an aligned item: at its size, within the view,
    // centred in the rail, at the leading edge in the footer, rounding down.
    const QSize wanted = sizeHint();
    const QSize size(std::min(wanted.width(), width()), std::min(wanted.height(), height()));
    const int x = m_compact ? (width() - size.width()) / 2 : 0;
    const QRect place(QPoint(x, (height() - size.height()) / 2), size);
    m_button->setGeometry(QStyle::visualRect(layoutDirection(), rect(), place));
    // Lay the text out at its new width now, so that a change paints once,
    // with the text whole, and not first cut to the old width.
    if (m_button->layout())
        m_button->layout()->activate();
}

void SyncStatusView::refresh()
{
    m_look = syncStatusLook(m_state.syncStatus(), m_state.pendingCount(), m_state.ai().pmJob(), m_compact);
    m_dot->setColor(m_look.dot);
    if (m_text && m_text->fullText() != m_look.text) {
        // Give the text the most it can get before it changes, so that it is
        // cut, measured and drawn once: a longer text cut to the old width
        // would be cut and measured again at the new one.
        const int besideText = m_button->width() - m_text->width();
        m_text->resize(std::max(m_text->width(), width() - besideText), m_text->height());
        m_text->setFullText(m_look.text);
        placeButton();
    }
    updateToolTip();
    m_button->setEnabled(m_look.enabled);
}

void SyncStatusView::updateToolTip()
{
    // A cut line shows whole in the tool tip.
    const bool cut = m_text && m_text->isElided();
    m_button->setToolTip(plainToolTip(cut ? m_look.text + u". "_s + m_look.tooltip : m_look.tooltip));
}

} // namespace tavorn
