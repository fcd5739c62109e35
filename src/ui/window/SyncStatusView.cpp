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

#include <QHBoxLayout>
#include <QLabel>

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
    auto *outer = Box::row(this);
    outer->addWidget(m_button, 0, compact ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);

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
}

void SyncStatusView::refresh()
{
    m_look = syncStatusLook(m_state.syncStatus(), m_state.pendingCount(), m_state.ai().pmJob(), m_compact);
    m_dot->setColor(m_look.dot);
    if (m_text)
        m_text->setFullText(m_look.text);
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
