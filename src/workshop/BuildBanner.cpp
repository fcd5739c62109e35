/*
 * Draws a one-row bar for a spec page that switches between following a build and offering to
 * start one. The widgets of both forms are made once in the same row, and refresh() shows those
 * that a freshly computed BuildBannerModel calls for. It runs at construction, on a change of page
 * and on the workshop and job signals. The buttons act through AppState: they stop the build, open
 * the pull request or hand over a brief.
 */
#include "workshop/BuildBanner.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "workshop/BuildBannerModel.h"
#include "workshop/BuildBriefs.h"
#include "workshop/WorkshopState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

BuildBanner::BuildBanner(AppState &state, const PageSummary &page, QWidget *parent)
    : QWidget(parent), m_state(state), m_page(page)
{
    setObjectName(u"buildBanner"_s);
    setFixedHeight(44);
    auto *row = Box::row(this, 10, {20, 0, 20, 0});
    row->addWidget(new SymbolView(u"hammer"_s, 13, Theme::textMuted, this));

    m_spinner = new Spinner(14, this);
    row->addWidget(m_spinner);
    m_step = new ElidedLabel(QString(), this);
    m_step->setObjectName(u"buildStep"_s);
    row->addWidget(m_step, 1);

    m_heading = themedLabel(QString(), 13, QFont::Medium, Theme::textStrong, this);
    m_heading->setObjectName(u"buildHeading"_s);
    row->addWidget(m_heading);
    m_note = new ElidedLabel(QString(), this);
    m_note->setObjectName(u"buildNote"_s);
    row->addWidget(m_note, 1);
    m_pr = new StyledButton(LinkButtonStyle(), u"Ver el PR"_s, this);
    m_pr->setObjectName(u"buildPR"_s);
    m_pr->setToolTip(u"Abrir el PR en GitHub"_s);
    connect(m_pr, &StyledButton::clicked, this, [this] {
        // Looked up at the click, so the address is the current one and not that of the last
        // refresh.
        if (const std::optional<QUrl> pr = m_state.workshop().buildPR(m_page.id))
            m_state.openURL(*pr);
    });
    row->addWidget(m_pr);
    // Hidden widgets take no room, so without a note this stretch fills the free width and keeps
    // the start button at the right edge. A visible note or step has the same stretch factor and
    // shares that width with it.
    row->addStretch(1);

    m_stop = new StyledButton(QuietButtonStyle(false), u"Parar"_s, this);
    m_stop->setObjectName(u"stopBuild"_s);
    m_stop->setToolTip(u"Parar: lo hecho se queda en su rama, sin PR"_s);
    connect(m_stop, &StyledButton::clicked, this, [this] { m_state.workshop().stopBuild(); });
    row->addWidget(m_stop);
    m_start = new StyledButton(QuietButtonStyle(true), u"Construir con Claude Code"_s, this);
    m_start->setObjectName(u"startBuild"_s);
    m_start->setToolTip(u"Tu Claude Code escribe el código en una rama aparte y abre un PR; fusionarlo es cosa tuya"_s);
    // The brief is made at the click, from the page held then, so an earlier setPage is taken into
    // account.
    connect(m_start, &StyledButton::clicked, this,
            [this] { m_state.sheets().setBuildBrief(BuildBriefs::forSpec(m_page, m_state)); });
    row->addWidget(m_start);

    connect(&state.workshop(), &WorkshopState::buildTaskChanged, this, &BuildBanner::refresh);
    connect(&state.workshop(), &WorkshopState::buildPRChanged, this, &BuildBanner::refresh);
    connect(&state.workshop(), &WorkshopState::buildNoteChanged, this, &BuildBanner::refresh);
    connect(&state.ai(), &AIState::pmJobChanged, this, &BuildBanner::refresh);
    // The two elided labels get font and colour here, so that a change of theme can set them
    // again.
    followTheme(this, [this] {
        m_step->setFont(Theme::font(13));
        setLabelColor(m_step, Theme::textBody);
        m_note->setFont(Theme::font(12));
        setLabelColor(m_note, Theme::textMuted);
    });
    // Comes last because refresh() uses the widgets made above, and until it runs the row holds
    // both forms.
    refresh();
}

void BuildBanner::setPage(const PageSummary &page)
{
    if (m_page == page)
        return;
    m_page = page;
    refresh();
}

void BuildBanner::refresh()
{
    const BuildBannerModel model = BuildBannerModel::of(m_state, m_page);
    for (QWidget *building : std::initializer_list<QWidget *>{m_spinner, m_step, m_stop})
        building->setVisible(model.building);
    for (QWidget *idle : std::initializer_list<QWidget *>{m_heading, m_start})
        idle->setVisible(!model.building);
    m_step->setFullText(model.step);
    m_heading->setText(model.heading);
    m_note->setFullText(model.note);
    m_note->setVisible(!model.building && !model.note.isEmpty());
    m_pr->setVisible(!model.building && model.pr);
    // While another job runs, the button stays in view but cannot be pressed.
    m_start->setEnabled(model.canStart);
}

void BuildBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::panel));
    // The border is the last pixel row: at the fixed height of 44 it lies at y = 43.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
}

} // namespace tavorn
