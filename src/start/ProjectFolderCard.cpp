/*
 * Shows the selected product's project folder, or the ways to get one when it has none, on a
 * rounded panel. Buttons call ProjectState and leave the card as it is; signals from the project,
 * PM and app states lead to redraw(), which reads a fresh ProjectFolderCardModel and applies it to
 * widgets built once in the constructor. refresh() is separate: it starts ProjectState's
 * asynchronous read when the card is shown, or when another product is selected while it is
 * visible.
 */
#include "start/ProjectFolderCard.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "pages/ListText.h"
#include "platform/DetachedTask.h"
#include "pm/PMState.h"
#include "start/ProjectFolderCardModel.h"
#include "start/ProjectState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QHBoxLayout *row(QWidget *owner)
{
    auto *layout = Box::row(owner, 8);
    return layout;
}

StyledButton *button(const ButtonStyle &style, const QString &text, const QString &toolTip, QWidget *parent)
{
    auto *result = new StyledButton(style, text, parent);
    result->setToolTip(toolTip);
    return result;
}

} // namespace

ProjectFolderCard::ProjectFolderCard(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"projectFolderCard"_s);
    auto *column = Box::column(this, 10, {14, 14, 14, 14});

    auto *header = new QWidget(this);
    auto *headerRow = row(header);
    headerRow->addWidget(new SymbolView(u"folder"_s, 13, Theme::textMuted, header));
    headerRow->addWidget(themedLabel(u"Carpeta del proyecto"_s, 13, QFont::DemiBold, Theme::textStrong, header));
    headerRow->addStretch(1);
    m_spinner = new Spinner(12, header);
    headerRow->addWidget(m_spinner);
    m_working = new ListText(QString(), {.size = 12, .color = Theme::textMuted}, header);
    m_working->setObjectName(u"projectWorking"_s);
    headerRow->addWidget(m_working);
    column->addWidget(header);

    m_noFolder = new QWidget(this);
    auto *noFolderColumn = Box::column(m_noFolder, 10);
    auto *explanation = themedLabel(u"Una sola carpeta por producto: la tuya si ya tienes el proyecto en este "
                                    "ordenador; si no, Tavorn lo baja de GitHub a ~/Tavorn. Tavorn nunca trabaja "
                                    "encima de ella: construye en una copia aparte con su rama."_s,
                                    12, QFont::Normal, Theme::textMuted, m_noFolder);
    explanation->setWordWrap(true);
    noFolderColumn->addWidget(explanation);
    auto *buttons = new QWidget(m_noFolder);
    auto *buttonRow = row(buttons);
    auto *choose
        = button(QuietButtonStyle(false), u"Elegir mi carpeta…"_s, u"El proyecto ya está en este ordenador"_s, buttons);
    choose->setObjectName(u"chooseFolder"_s);
    connect(choose, &StyledButton::clicked, this, [this] { m_state.project().chooseProjectFolder(); });
    buttonRow->addWidget(choose);
    // The tooltip is empty here because redraw() takes it from the model, along with whether the
    // button shows and is enabled.
    m_clone = button(QuietButtonStyle(true), u"Bajar de GitHub"_s, QString(), buttons);
    m_clone->setObjectName(u"cloneProject"_s);
    // The handler does not wait for the clone. Progress and errors reach the card through the
    // project signals connected at the end of the constructor.
    connect(m_clone, &StyledButton::clicked, this, [this] {
        AppState &state = m_state;
        startStateTask(state, state.project().cloneProject());
    });
    buttonRow->addWidget(m_clone);
    buttonRow->addStretch(1);
    noFolderColumn->addWidget(buttons);
    column->addWidget(m_noFolder);

    m_folderRow = new QWidget(this);
    auto *folderRow = row(m_folderRow);
    m_path = new QLabel(m_folderRow);
    m_path->setObjectName(u"projectPath"_s);
    // QLabel otherwise guesses the format, and a folder name that looks like markup would be
    // rendered instead of shown.
    m_path->setTextFormat(Qt::PlainText);
    m_path->setMinimumWidth(40);
    // With Ignored, the path's length does not drive the layout, so a long path cannot widen the
    // card: the label takes the width left over and redraw() shortens the text to fit. The minimum
    // of 40 matches the floor used there.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    followTheme(m_path, [this] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(Theme::s(12));
        m_path->setFont(font);
        // m_error is the last widget made, so once it is set redraw() finds every widget it writes
        // to; a call during construction has to skip it.
        setLabelColor(m_path, Theme::textBody);
        // The elided path follows the new font once the card is built.
        if (m_error)
            redraw();
    });
    folderRow->addWidget(m_path, 1);
    auto *open
        = button(LinkButtonStyle(), u"Abrir carpeta"_s, u"Ver la carpeta en el gestor de archivos"_s, m_folderRow);
    open->setObjectName(u"openFolder"_s);
    connect(open, &StyledButton::clicked, this, [this] { m_state.project().openProjectFolder(); });
    folderRow->addWidget(open);
    auto *change = button(LinkButtonStyle(), u"Cambiar…"_s, u"Elegir otra carpeta para este producto"_s, m_folderRow);
    change->setObjectName(u"changeFolder"_s);
    connect(change, &StyledButton::clicked, this, [this] { m_state.project().chooseProjectFolder(); });
    folderRow->addWidget(change);
    for (StyledButton *link : {open, change}) {
        // The link is captured by value because the callback outlives the loop variable. Starting
        // from the link's current palette keeps its other roles and changes only the button text.
        followTheme(link, [link] {
            QPalette palette = link->palette();
            palette.setColor(QPalette::ButtonText, Theme::color(Theme::textMuted));
            link->setPalette(palette);
            link->setFont(Theme::font(12));
        });
    }
    column->addWidget(m_folderRow);

    m_statusRow = new QWidget(this);
    auto *statusRow = row(m_statusRow);
    m_status = themedLabel(QString(), 12, QFont::Normal, Theme::textMuted, m_statusRow);
    m_status->setObjectName(u"projectStatus"_s);
    m_status->setWordWrap(true);
    statusRow->addWidget(m_status, 1);
    m_sync
        = button(QuietButtonStyle(false), u"Sincronizar con GitHub"_s,
                 u"Traer a tu carpeta lo que hay nuevo en GitHub (lo fusionado, también lo de Tavorn)"_s, m_statusRow);
    m_sync->setObjectName(u"syncProject"_s);
    connect(m_sync, &StyledButton::clicked, this, [this] {
        AppState &state = m_state;
        startStateTask(state, state.project().syncProject());
    });
    statusRow->addWidget(m_sync);
    column->addWidget(m_statusRow);

    m_error = themedLabel(QString(), 12, QFont::Normal, Theme::red, this);
    m_error->setObjectName(u"projectError"_s);
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    ProjectState &project = state.project();
    // The braced list becomes one std::initializer_list, so the three signals must share a
    // signature; one with other parameters would need its own connect().
    for (auto signal :
         {&ProjectState::projectChanged, &ProjectState::projectWorkingChanged, &ProjectState::projectErrorChanged})
        connect(&project, signal, this, &ProjectFolderCard::redraw);
    connect(&state.pm(), &PMState::repoFolderChanged, this, &ProjectFolderCard::redraw);
    connect(&state, &AppState::storeProductsChanged, this, &ProjectFolderCard::redraw);
    // A hidden card only redraws, as showEvent() starts the read when it appears. A visible one
    // gets no show event on a change of product, so it starts the read here.
    connect(&state, &AppState::selectedProductIDChanged, this, [this] {
        redraw();
        if (isVisible())
            refresh();
    });
    redraw();
}

// Only reads the state, so resizing and theme changes can call it often. Starting refresh() from
// here could loop, since the read may emit signals that lead back to redraw(). An optional part
// without a value is hidden and its text emptied.
void ProjectFolderCard::redraw()
{
    const ProjectFolderCardModel model = ProjectFolderCardModel::of(m_state);
    m_spinner->setVisible(model.working.has_value());
    m_working->setVisible(model.working.has_value());
    m_working->setText(model.working.value_or(QString()));
    m_noFolder->setVisible(!model.folder);
    m_clone->setVisible(model.showsClone);
    m_clone->setEnabled(model.actionsEnabled);
    m_clone->setToolTip(model.cloneToolTip);
    m_folderRow->setVisible(model.folder.has_value());
    const QString path = model.folder.value_or(QString());
    m_path->setToolTip(path);
    // Cutting in the middle keeps the start of the path and the folder's own name readable, while
    // the tooltip holds the full path.
    m_path->setText(m_path->fontMetrics().elidedText(path, Qt::ElideMiddle, qMax(40, m_path->width())));
    m_statusRow->setVisible(model.statusLine.has_value());
    m_status->setText(model.statusLine.value_or(QString()));
    setLabelColor(m_status, model.statusColor);
    m_sync->setVisible(model.showsSync);
    m_sync->setEnabled(model.actionsEnabled);
    m_error->setVisible(model.error.has_value());
    m_error->setText(model.error.value_or(QString()));
}

void ProjectFolderCard::refresh()
{
    startDetached(this, m_state.project().refreshProject(), logFailure(u"leer la carpeta del proyecto"_s));
}

void ProjectFolderCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void ProjectFolderCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The path was shortened for the old width and has to be cut again for the new one.
    redraw();
}

void ProjectFolderCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::color(Theme::raised);
    fill.setAlphaF(0.55);
    // A pen 1 wide is centred on its line. Inset by half, a card 300 wide gets a frame from 0.5 to
    // 299.5, and the stroke fills 0 to 1 and 299 to 300; without the inset its outer half would be
    // clipped.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, 10, 10);
}

} // namespace tavorn
