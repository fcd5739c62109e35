/*
 * Makes the contents of the sheets, one factory per sheet, each returning a widget without a
 * parent for the caller to place in a dialog. The agent access and AI documentation sheets also
 * start a task as they are made, and their close requests go through dismissSheet(), which climbs
 * from the content to the dialog around it. The page search follows the store for as long as it
 * exists. The two local classes supply a placeholder and the frame of the new-product form.
 */
#include "ui/window/SheetViews.h"

#include "agents/AgentAccessSheet.h"
#include "agents/DocumentWithAISheet.h"
#include "ai/AISettingsSheet.h"
#include "app/AppState.h"
#include "backend/TestBuild.h"
#include "pages/PageSearch.h"
#include "platform/DetachedTask.h"
#include "pm/InterviewSheet.h"
#include "services/connections/ServiceSheet.h"
#include "start/ProductForm.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/PlaceholderView.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "workshop/BuildSheet.h"
#include "workshop/RequestChangeSheet.h"

#include <QLabel>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A sheet standing in for one not built yet: what it will hold, and a
// button that closes it.
class PlaceholderSheet final : public QWidget
{
public:
    PlaceholderSheet(const QString &title, const QString &text, std::function<void()> onClose = {})
    {
        setFixedWidth(480);
        auto *column = Box::column(this, 16, {24, 24, 24, 20});
        auto *heading = new QLabel(title, this);
        heading->setTextFormat(Qt::PlainText);
        followTheme(heading, [heading] {
            heading->setFont(Theme::font(Theme::TextStyle::title3, QFont::DemiBold));
            QPalette palette = heading->palette();
            palette.setColor(QPalette::WindowText, Theme::color(Theme::textStrong));
            heading->setPalette(palette);
        });
        column->addWidget(heading);
        auto *body = new PlaceholderView(title, text, false, this);
        body->setMinimumHeight(90);
        column->addWidget(body);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *close = new StyledButton(QuietButtonStyle(), u"Cerrar"_s, this);
        row->addWidget(close);
        column->addLayout(row);
        // A given onClose replaces dismissSheet() rather than running before it, so that callback
        // has to see to the closing itself.
        QObject::connect(close, &QAbstractButton::clicked, this, [this, onClose = std::move(onClose)] {
            if (onClose)
                onClose();
            else
                dismissSheet(this);
        });
    }
};

// The new-product sheet's frame: 32 points of room on a panel background,
// 720 points wide.
class PanelSheet final : public QWidget
{
public:
    explicit PanelSheet(QWidget *content)
    {
        setFixedWidth(720);
        auto *column = Box::column(this, Box::styleSpacing, {32, 32, 32, 32});
        // The frame takes ownership of the content, whose width comes to 720 - 2 × 32 = 656.
        content->setParent(this);
        column->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is looked up on each paint, so a repaint is enough to pick up another theme.
        painter.fillRect(rect(), Theme::color(Theme::panel));
    }
};

} // namespace

namespace SheetViews {

QWidget *newProduct(AppState &state, std::function<void()> onDone)
{
    // The callback is moved into the form, which decides when to run it; the frame around it knows
    // nothing of it.
    return new PanelSheet(new ProductForm(state, std::move(onDone)));
}

QWidget *service(AppState &state, Service service)
{
    return new ServiceSheet(state, service);
}

QWidget *agentAccess(AppState &state)
{
    auto *sheet = new AgentAccessSheet(state, state.defaults(), TestBuild::isActive());
    // Connected before load() starts, so a close request raised during loading is not missed. The
    // sheet is also the context, which ends the connection with it.
    QObject::connect(sheet, &AgentAccessSheet::closeRequested, sheet, [sheet] { dismissSheet(sheet); });
    startDetached(sheet, sheet->load(), logFailure(u"ver las conexiones"_s));
    return sheet;
}

QWidget *aiSettings(AppState &state)
{
    return new AISettingsSheet(state);
}

QWidget *build(AppState &state, const BuildBrief &brief)
{
    return new BuildSheet(state, brief);
}

QWidget *interview(AppState &state)
{
    return new InterviewSheet(state);
}

QWidget *requestChange(AppState &state)
{
    return new RequestChangeSheet(state);
}

QWidget *documentWithAI(AppState &state)
{
    auto *sheet = new DocumentWithAISheet(state, state.defaults(), TestBuild::isActive());
    // As for agent access, the close request is wired up before the task below can raise it.
    QObject::connect(sheet, &DocumentWithAISheet::closeRequested, sheet, [sheet] { dismissSheet(sheet); });
    startDetached(sheet, sheet->start(), logFailure(u"ver los accesos para documentar"_s));
    return sheet;
}

QWidget *pageSearch(AppState &state, const QString &title, std::function<QList<PageSummary>()> pages,
                    std::function<void(const PageSummary &)> onSelect, std::function<void()> onCancel)
{
    // pages() has to be called here, before the function is moved into the handler below;
    // afterwards this copy could no longer be relied on.
    auto *search = new PageSearch(title, pages(), std::move(onSelect), std::move(onCancel));
    // With the palette as context, the handler cannot run after the palette is destroyed, so its
    // captured pointer stays valid.
    QObject::connect(&state, &AppState::storePagesChanged, search,
                     [search, pages = std::move(pages)] { search->setPages(pages()); });
    return search;
}

} // namespace SheetViews

} // namespace tavorn
