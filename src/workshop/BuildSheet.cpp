/*
 * Lays out the sheet that confirms a build and keeps it in step with the application state. The
 * constructor creates the fixed widgets once; refresh() then asks BuildSheetModel for the texts
 * and the enabled state, and rebuilds the checklist. Signals from the state and a newly chosen
 * folder lead back to refresh(), so no widget holds a decision of its own. build() asks the model
 * once more, hands the brief and folder to the workshop and dismisses the sheet.
 */
#include "workshop/BuildSheet.h"

#include "ai/AIState.h"
#include "ai/RepoFolderPanel.h"
#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "pm/PMState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/TopLined.h"
#include "ui/style/ValueLabel.h"
#include "ui/style/WholeHeight.h"
#include "workshop/BuildSheetModel.h"
#include "workshop/WorkshopState.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

// Keeps a reference to the state, which must outlive the sheet, and its own copy of the brief, so
// the caller's may go.
BuildSheet::BuildSheet(AppState &state, const BuildBrief &brief, QWidget *parent)
    : QWidget(parent), m_state(state), m_brief(brief), m_chooseFolder(&RepoFolderPanel::choose)
{
    setObjectName(u"buildSheet"_s);
    setFixedWidth(620);
    // Starts from the folder stored for the selected product. Without a product the folder stays
    // empty, and the build cannot start until one is chosen.
    if (const auto product = state.selectedProduct())
        m_folder = state.pm().repoFolder(product->id);

    auto *column = Box::column(this, 0);

    auto *heading = Box::column(nullptr, 6, {24, 24, 24, 24});
    heading->addWidget(themedLabel(u"Construir con Claude Code"_s, 18, QFont::DemiBold, Theme::textStrong, this));
    auto *title = themedLabel(brief.title, 13, QFont::Normal, Theme::textBody, this);
    title->setObjectName(u"buildTitle"_s);
    // Titles come from the person's pages, so markup in them is shown as typed and not rendered.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    // Caps the wrapped title at two lines: with a line spacing of 17 pixels the limit is 36.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    heading->addWidget(title);
    auto *about = themedLabel(u"Tavorn prepara el encargo y tu Claude Code escribe el código en una rama nueva y "
                              "abre un PR. Nada llega a main sin que tú lo fusiones."_s,
                              13, QFont::Normal, Theme::textMuted, this);
    about->setWordWrap(true);
    heading->addWidget(about);
    column->addLayout(heading);

    auto *handed = Box::column(nullptr, 0, {24, 0, 24, 0});
    auto *caption = themedLabel(u"LO QUE LE DARÁ TAVORN"_s, 11, QFont::DemiBold, Theme::textFaint, this);
    handed->addWidget(caption);
    handed->addSpacing(6);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    handed->addLayout(m_rows);
    column->addLayout(handed);

    auto *where = Box::column(nullptr, 8, {24, 24, 24, 24});
    // Builds one row: the label on the left, then a stretch that pushes the value and the optional
    // control to the right edge. The caller adds the returned layout to a parent.
    auto line = [&](const QString &label, ElidedLabel *value, QWidget *control) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(themedLabel(label, 13, QFont::Normal, Theme::textMuted, this));
        row->addStretch(1);
        row->addWidget(value, 0);
        if (control)
            row->addWidget(control);
        return row;
    };
    m_folderText = valueLabel(this);
    m_folderText->setObjectName(u"buildFolder"_s);
    m_choose = new StyledButton(LinkButtonStyle(), QString(), this);
    m_choose->setObjectName(u"chooseFolder"_s);
    m_choose->setToolTip(u"La carpeta del repositorio en este ordenador"_s);
    connect(m_choose, &StyledButton::clicked, this, &BuildSheet::chooseFolder);
    where->addLayout(line(u"Código"_s, m_folderText, m_choose));
    m_branch = valueLabel(this);
    m_branch->setObjectName(u"buildBranch"_s);
    where->addLayout(line(u"Rama"_s, m_branch, nullptr));
    auto *apart = valueLabel(this);
    apart->setFullText(u"una copia aparte (no toca tu carpeta)"_s);
    where->addLayout(line(u"Dónde trabaja"_s, apart, nullptr));
    // This row has a widget of its own so that refresh() can hide the label and the value together
    // when the plan's usage is unknown.
    m_planLine = new QWidget(this);
    m_plan = valueLabel(m_planLine);
    m_plan->setObjectName(u"buildPlan"_s);
    auto *planRow = line(u"Tu plan de Claude"_s, m_plan, nullptr);
    // A layout set on a widget takes the style's margins by default; zero keeps this row in line
    // with the others.
    planRow->setContentsMargins(0, 0, 0, 0);
    m_planLine->setLayout(planRow);
    where->addWidget(m_planLine);
    column->addLayout(where);

    auto *rule = new TopLined(this);
    rule->setFixedHeight(1);
    column->addWidget(rule);

    auto *footer = Box::row(nullptr, 8, {16, 16, 16, 16});
    footer->addWidget(
        themedLabel(u"Podrás pararlo en cualquier momento."_s, 12, QFont::Normal, Theme::textFaint, this));
    footer->addStretch(1);
    auto *cancel = new StyledButton(QuietButtonStyle(false), u"Cancelar"_s, this);
    cancel->setObjectName(u"cancelBuild"_s);
    cancel->setToolTip(u"No construir"_s);
    connect(cancel, &StyledButton::clicked, this, [this] { dismissSheet(this); });
    footer->addWidget(cancel);
    m_build = new StyledButton(QuietButtonStyle(true), u"Construir"_s, this);
    m_build->setObjectName(u"confirmBuild"_s);
    connect(m_build, &StyledButton::clicked, this, &BuildSheet::build);
    footer->addWidget(m_build);
    column->addLayout(footer);

    // Return builds; Escape closes the dialog that holds the sheet.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this);
        // The shortcut does not go through the button, so it also fires while the button is
        // disabled; build() makes the check itself. Return and the keypad's Enter are different
        // keys in Qt, hence one shortcut for each.
        connect(shortcut, &QShortcut::activated, this, &BuildSheet::build);
    }

    // These four signals cover what the model reads from the state: the running job, the sign-in,
    // the plan's usage and the pages.
    connect(&state.ai(), &AIState::pmJobChanged, this, &BuildSheet::refresh);
    connect(&state.ai(), &AIState::claudeStatusChanged, this, &BuildSheet::refresh);
    connect(&state.ai(), &AIState::claudeUsageChanged, this, &BuildSheet::refresh);
    connect(&state, &AppState::storePagesChanged, this, &BuildSheet::refresh);
    followTheme(this, [this] { setFont(Theme::font(13)); });
    // Must come after the widgets are created, since it writes to them without null checks.
    refresh();
    keepWholeHeight(this);

    // While the status is unknown the model counts as signed out and "Construir" stays disabled.
    // The request runs detached, and claudeStatusChanged brings its answer to refresh().
    if (!state.ai().claudeStatus())
        startDetached(this, state.ai().refreshClaudeStatus(), logFailure(u"ver el estado de Claude Code"_s));
}

QWidget *BuildSheet::checklistRow(const QString &title, const QString &detail)
{
    auto *row = new TopLined(this);
    auto *parts = Box::row(row, 10, {0, 6, 0, 6});
    auto *check = new SymbolView(u"checkmark"_s, 12, Theme::green, row);
    check->setFixedWidth(14);
    parts->addWidget(check, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new ElidedLabel(title, row);
    followTheme(name, [name] { setLabelColor(name, Theme::textStrong); });
    texts->addWidget(name);
    if (!detail.isEmpty()) {
        auto *more = themedLabel(detail, 12, QFont::Normal, Theme::textMuted, row);
        more->setTextFormat(Qt::PlainText);
        more->setWordWrap(true);
        // The task text can be long, so at most three lines of it show: with a spacing of 16
        // pixels the limit is 50.
        more->setMaximumHeight(more->fontMetrics().lineSpacing() * 3 + 2);
        texts->addWidget(more);
    }
    parts->addLayout(texts, 1);
    return row;
}

void BuildSheet::refresh()
{
    const BuildSheetModel model = BuildSheetModel::of(m_state, m_brief, m_folder);
    // takeAt() gives up the item, and deleting a layout item does not delete its widget, so both
    // are deleted here. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const BuildSheetModel::Row &row : model.rows)
        m_rows->addWidget(checklistRow(row.title, row.detail));
    m_folderText->setFullText(model.folder);
    m_choose->setText(model.chooseLabel);
    m_branch->setFullText(model.branch);
    m_planLine->setVisible(model.plan.has_value());
    m_plan->setFullText(model.plan.value_or(QString()));
    m_build->setEnabled(model.canBuild);
    m_build->setToolTip(model.buildHelp);
}

void BuildSheet::chooseFolder()
{
    // A cancelled chooser returns nothing and leaves the earlier folder in place.
    if (const std::optional<QString> chosen = m_chooseFolder(m_folder)) {
        // Shown and handed on in the platform's spelling: on Windows "C:/code/app" becomes
        // "C:\code\app".
        m_folder = QDir::toNativeSeparators(*chosen);
        refresh();
    }
}

void BuildSheet::build()
{
    // Computed again because the shortcuts bypass the disabled button. canBuild also requires a
    // folder, which is what allows m_folder to be dereferenced below.
    if (!BuildSheetModel::of(m_state, m_brief, m_folder).canBuild)
        return;
    AppState &state = m_state;
    // Local copies, so the start of the build does not depend on fields that go away with the
    // sheet.
    const BuildBrief brief = m_brief;
    const QString folder = *m_folder;
    state.workshop().startBuild(brief, folder);
    dismissSheet(this);
}

} // namespace tavorn
