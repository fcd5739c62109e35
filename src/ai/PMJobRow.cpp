#include "ai/PMJobRow.h"

#include "ai/AIState.h"
#include "ai/Money.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RaisedBlock.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"
#include "workshop/WorkshopState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

QString PMJobRow::money(double dollars)
{
    return tavorn::money(dollars);
}

PMJobRow::PMJobRow(AppState &state, const PMJob &job, std::function<void()> onOpen, QWidget *parent)
    : QWidget(parent), m_state(state), m_onOpen(std::move(onOpen))
{
    setObjectName(u"pmJobRow"_s);
    auto *row = Box::row(this, 10, {12, 12, 12, 12});
    m_spinner = new Spinner(14, this);
    row->addWidget(m_spinner);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_step = themedLabel(QString(), 0, QFont::Normal, Theme::text, this);
    m_step->setObjectName(u"pmJobStep"_s);
    m_step->setTextFormat(Qt::PlainText);
    m_step->setWordWrap(true);
    texts->addWidget(m_step);
    m_cost = themedLabel(QString(), 12, QFont::Normal, Theme::textFaint, this);
    m_cost->setObjectName(u"pmJobCost"_s);
    // A narrow row wraps the amount onto a line of its own rather than cut it.
    m_cost->setWordWrap(true);
    texts->addWidget(m_cost);
    row->addLayout(texts, 1);
    m_stop = new StyledButton(QuietButtonStyle(false), u"Parar"_s, this);
    m_stop->setObjectName(u"pmJobStop"_s);
    m_stop->setToolTip(u"Para este trabajo"_s);
    connect(m_stop, &StyledButton::clicked, this, &PMJobRow::stop);
    row->addWidget(m_stop);
    m_open = new StyledButton(QuietButtonStyle(false), u"Abrir"_s, this);
    m_open->setObjectName(u"pmJobOpen"_s);
    m_open->setToolTip(u"Abre la página de este trabajo"_s);
    connect(m_open, &StyledButton::clicked, this, &PMJobRow::open);
    row->addWidget(m_open);
    // Under the texts: in a narrow panel the message keeps the row's width.
    m_retry = new StyledButton(QuietButtonStyle(false), u"Reintentar"_s, this);
    m_retry->setObjectName(u"pmJobRetry"_s);
    m_retry->setToolTip(u"Pide a Tavorn el mismo trabajo otra vez"_s);
    connect(m_retry, &StyledButton::clicked, this, [&state] {
        // Posted: the new job redraws the screen this row sits in.
        QMetaObject::invokeMethod(
            &state.ai(), [&state] { state.ai().retryPMJob(); }, Qt::QueuedConnection);
    });
    texts->addSpacing(4);
    texts->addWidget(m_retry, 0, Qt::AlignLeft);
    setJob(job);
}

void PMJobRow::setJob(const PMJob &job)
{
    m_job = job;
    m_spinner->setVisible(job.running);
    m_step->setText(stepText(job));
    setLabelColor(m_step, job.error ? Theme::accent : Theme::text);
    m_cost->setText(u"Coste de este trabajo: "_s + money(job.dollars));
    m_stop->setVisible(job.running);
    m_open->setVisible(job.pageID.has_value());
    m_retry->setVisible(m_retryOffered && !job.running && job.error && m_state.ai().pmJobOrigin().retry);
}

void PMJobRow::offerRetry()
{
    m_retryOffered = true;
    setJob(m_job);
}

QString PMJobRow::stepText(const PMJob &job)
{
    if (!job.error)
        return job.step;
    // A job the person stopped did not fail.
    if (*job.error == AIState::stoppedText)
        return *job.error;
    return u"«"_s + job.title + u"» no ha podido terminar. "_s + *job.error;
}

void PMJobRow::stop()
{
    // A build shown while it waits for the runner is the build's to stop;
    // every other running job is the runner's.
    WorkshopState &workshop = m_state.workshop();
    if (workshop.showsBuildJob())
        workshop.stopBuild();
    else if (m_state.ai().visibleJobStops())
        m_state.ai().cancelPMJob();
}

void PMJobRow::open()
{
    const auto pageID = m_job.pageID;
    AppState &state = m_state;
    if (m_onOpen)
        m_onOpen();
    // Posted: opening the page may delete the screen this row sits in.
    if (pageID) {
        QMetaObject::invokeMethod(
            &state, [&state, id = *pageID] { startStateTask(state, state.open(id)); }, Qt::QueuedConnection);
    }
}

void PMJobRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RaisedBlock::paint(painter, rect(), false);
}

} // namespace tavorn
