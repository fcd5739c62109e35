#include "ai/PMJobRow.h"

#include "ai/AIState.h"
#include "ai/Money.h"
#include "app/AppState.h"
#include "app/StateTask.h"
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
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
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
    texts->addWidget(m_cost);
    row->addLayout(texts, 1);
    m_stop = new StyledButton(QuietButtonStyle(false), u"Parar"_s, this);
    m_stop->setObjectName(u"pmJobStop"_s);
    m_stop->setToolTip(u"Para este trabajo"_s);
    connect(m_stop, &StyledButton::clicked, this, &PMJobRow::stop);
    row->addWidget(m_stop);
    m_open = new StyledButton(QuietButtonStyle(false), u"Abrir"_s, this);
    m_open->setObjectName(u"pmJobOpen"_s);
    m_open->setToolTip(u"Abre la Visión general"_s);
    connect(m_open, &StyledButton::clicked, this, &PMJobRow::open);
    row->addWidget(m_open);
    setJob(job);
}

void PMJobRow::setJob(const PMJob &job)
{
    m_job = job;
    m_spinner->setVisible(job.running);
    m_step->setText(job.error.value_or(job.step));
    setLabelColor(m_step, job.error ? Theme::accent : Theme::text);
    m_cost->setText(u"Coste de este trabajo: "_s + money(job.dollars));
    m_stop->setVisible(job.running);
    m_open->setVisible(job.pageID.has_value());
}

void PMJobRow::stop()
{
    // A build shown while it waits for the runner is the build's to stop;
    // every other running job is the runner's.
    WorkshopState &workshop = m_state.workshop();
    if (workshop.showsBuildJob())
        workshop.stopBuild();
    else if (m_state.ai().visibleJobRuns())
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
