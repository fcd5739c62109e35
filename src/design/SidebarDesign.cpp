/*
 * Shows the selected product's sketches entry and Figma files in the sidebar, and reloads the
 * design again and again while the block is visible. The state is first condensed into a plain
 * face, and both build methods draw their rows from that face. The reload loop is a chain: a pass
 * awaits the load, then arms a single-shot timer whose timeout runs the next pass. Stopping or
 * restarting raises a loop number, so a pass left over from an earlier loop ends without arming
 * the timer.
 */
#include "design/SidebarDesign.h"

#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "app/SheetRequests.h"
#include "design/DesignState.h"
#include "platform/Clock.h"
#include "platform/DetachedTask.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/RailBadge.h"
#include "ui/style/SectionPlusButton.h"
#include "ui/style/SidebarParts.h"
#include "ui/style/StatusDot.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

using SidebarParts::blockHeader;
using SidebarParts::connectRow;
using SidebarParts::passive;
using SidebarParts::railButton;
using SidebarParts::rowButton;

SidebarDesign::SidebarDesign(AppState &state, bool compact, QWidget *parent)
    : SidebarBlock(compact, parent), m_state(state), m_timer(state.clock().createTimer())
{
    setObjectName(compact ? u"sidebarDesignRail"_s : u"sidebarDesign"_s);
    // The next pass is armed only once a load has ended, so the wait counts from the end of a load
    // and not from its start.
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &ClockTimer::timeout, this, &SidebarDesign::pass);
    const auto post = [this] { this->post(); };
    // faceOf reads the selected page, the screen and the product, so their signals have to post. A
    // new input to faceOf needs its signal connected here as well, or the rows go stale.
    for (auto signal : {&AppState::selectedPageIDChanged, &AppState::screenChanged, &AppState::storeProductsChanged,
                        &AppState::storeChanged})
        connect(&state, signal, this, post);
    connect(&state, &AppState::selectedProductIDChanged, this, [this] {
        this->post();
        // A running loop starts over, so the new product gets a load at once and does not wait out
        // the timer. With no loop running, showEvent or rebuilt starts one.
        if (m_looping)
            restartLoop();
    });
    connect(&state.design(), &DesignState::designChanged, this, post);
    refresh();
}

SidebarDesign::~SidebarDesign() = default;

// Joins two sources: key and name come from the product's own list, frame count and error from the
// loaded design. A file that has not been loaded therefore still gets its row, only without a
// count.
SidebarDesign::Face SidebarDesign::faceOf(const AppState &state)
{
    Face face;
    const std::optional<Product> product = state.selectedProduct();
    if (!product)
        return face;
    face.hasProduct = true;
    // A selected page takes precedence over the screen: while there is one, no entry of this block
    // is marked as selected.
    const bool noPage = !state.selectedPageID();
    const AppScreen screen = state.screen();
    face.sketchesSelected = noPage && screen == AppScreen::sketches();
    const DesignState &design = state.design();
    const auto files = design.design();
    for (const FigmaFileRef &ref : product->figmaFiles) {
        FileRow row;
        row.key = ref.key;
        row.name = ref.name;
        const auto found = files.constFind(ref.key);
        std::optional<QString> error;
        if (found != files.cend()) {
            // An empty count differs from 0: a loaded file without frames shows "0", one without
            // content shows no number. File and error are read separately, so a row can carry both
            // a count and a failure.
            if (found->file)
                row.frames = found->file->frames().size();
            error = found->error;
        }
        row.changed = design.changedSinceSeen(ref.key);
        // The dot stands for a failure or a change, but the help text names the failure first, so
        // a file with both shows only the error there.
        row.dot = error || row.changed;
        if (error)
            row.help = ref.name + u": "_s + *error;
        else if (row.changed)
            row.help = ref.name + u": ha cambiado desde la última vez que lo miraste"_s;
        else
            row.help = ref.name;
        row.selected = noPage && screen == AppScreen::design(ref.key);
        face.files.append(row);
    }
    return face;
}

void SidebarDesign::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // hideEvent ended the loop, so showing the block starts it again with an immediate pass.
    // Without a product nothing starts here; rebuilt does it once one appears.
    if (!m_looping && m_face.hasProduct)
        restartLoop();
}

void SidebarDesign::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stopLoop();
}

void SidebarDesign::stopLoop()
{
    m_looping = false;
    // Stopping the timer does not cancel a load under way. The raised number keeps that load from
    // arming the timer when it returns, even if a new loop is running by then: a pass begun in
    // loop 4 finds 5 or more and ends.
    ++m_loop;
    m_timer->stop();
}

void SidebarDesign::restartLoop()
{
    ++m_loop;
    m_timer->stop();
    m_loopProduct = m_state.selectedProductID();
    // Has to be set before the pass, which tests it after its load. Without a selected product the
    // loop stays off and the timer stays stopped.
    m_looping = m_loopProduct.has_value();
    if (m_looping)
        pass();
}

void SidebarDesign::pass()
{
    ++m_passes;
    // Copied now, so that after the load the pass can compare the loop it belongs to with the
    // current one.
    const quint64 loop = m_loop;
    // The block may be destroyed while the load is awaited, so the pointer is checked before
    // members are read. The state is captured on its own, as a reference, and has to outlive the
    // load.
    QPointer self(this);
    AppState &state = m_state;
    startDetached(
        this,
        [self, &state, loop]() -> QCoro::Task<void> {
            co_await state.design().loadAllDesign();
            if (self && self->m_looping && self->m_loop == loop)
                self->m_timer->start(std::chrono::seconds(reloadSeconds));
        },
        logFailure(u"leer los archivos de Figma"_s));
}

bool SidebarDesign::takeFace()
{
    return take(m_face, faceOf(m_state));
}

// Brings the loop in line with the face: a product while the block is visible starts it, the loss
// of the product ends it. A switch between two products meets neither condition; the constructor's
// connection handles that.
void SidebarDesign::rebuilt()
{
    if (m_face.hasProduct && !m_looping && isVisible())
        restartLoop();
    else if (!m_face.hasProduct && m_looping)
        stopLoop();
}

void SidebarDesign::buildFull(QVBoxLayout *column)
{
    AppState &state = m_state;
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(1);

    QHBoxLayout *headerRow = nullptr;
    QWidget *header = blockHeader(u"Diseño"_s, rowsParent(), &headerRow);
    // Without files the connect row at the end offers the same action, so the plus needs at least
    // one file.
    if (!m_face.files.isEmpty()) {
        auto *plus = new SectionPlusButton(
            u"Añadir otro archivo de Figma"_s, [&state] { state.sheets().setConnecting(Service::figma); }, header);
        plus->setObjectName(u"diseno.anadir"_s);
        headerRow->addWidget(plus);
    }
    column->addWidget(header);

    QHBoxLayout *content = nullptr;
    // The call hands back the row's inner layout through `content`, and the file rows below reuse
    // the same pointer, so each row must be filled before the next is made.
    StyledButton *sketches = rowButton(m_face.sketchesSelected, rowsParent(), &content);
    sketches->setObjectName(u"diseno.bocetos"_s);
    auto *pencil = passive(new SymbolView(u"pencil.and.scribble"_s, 12, Theme::textMuted, sketches));
    pencil->setFixedWidth(16);
    content->addWidget(pencil);
    content->addWidget(passive(makeLabel(u"Bocetos"_s, LabelLook(13, Theme::textBody).inButton(), sketches)));
    content->addStretch(1);
    sketches->setToolTip(u"Bocetos de Tavorn hechos desde tus specs: todos juntos"_s);
    sketches->setAccessibleName(u"Bocetos"_s);
    connect(sketches, &QAbstractButton::clicked, &state, [&state] { showLater(state, AppScreen::sketches()); });
    column->addWidget(sketches);

    for (const FileRow &file : std::as_const(m_face.files)) {
        StyledButton *row = SidebarParts::serviceRow(Service::figma, file.name, file.selected, rowsParent(), &content);
        row->setObjectName(u"diseno.archivo"_s);
        if (file.frames) {
            content->addWidget(
                passive(makeLabel(QString::number(*file.frames), LabelLook(12, Theme::textFaint).inButton(), row)));
        }
        if (file.dot)
            content->addWidget(passive(new StatusDot(7, Theme::accent, row)));
        row->setToolTip(plainToolTip(file.help));
        row->setAccessibleName(u"Diseño: "_s + file.name);
        // The click handler keeps its own copy of the key, because `file` refers into m_face,
        // which can change after this method returns.
        const QString key = file.key;
        connect(row, &QAbstractButton::clicked, &state, [&state, key] { showLater(state, AppScreen::design(key)); });
        column->addWidget(row);
    }
    if (m_face.files.isEmpty()) {
        StyledButton *row = connectRow(false, u"Conectar Figma"_s,
                                       u"Conectar archivos de Figma para ver sus marcos y comentarlos"_s, rowsParent());
        row->setObjectName(u"diseno.conectar"_s);
        connect(row, &QAbstractButton::clicked, &state, [&state] { state.sheets().setConnecting(Service::figma); });
        column->addWidget(row);
    }
}

void SidebarDesign::buildCompact(QVBoxLayout *column)
{
    AppState &state = m_state;
    column->setSpacing(4);
    StyledButton *sketches = railButton(new RailBadge(u"pencil.and.scribble"_s, m_face.sketchesSelected), rowsParent());
    sketches->setObjectName(u"diseno.bocetos"_s);
    sketches->setToolTip(plainToolTip(u"Bocetos"_s));
    sketches->setAccessibleName(u"Bocetos"_s);
    connect(sketches, &QAbstractButton::clicked, &state, [&state] { showLater(state, AppScreen::sketches()); });
    column->addWidget(sketches, 0, Qt::AlignHCenter);
    for (const FileRow &file : std::as_const(m_face.files)) {
        // Only a change puts a dot on the rail; a failure shows in the tooltip alone, unlike in
        // the full column, where either one gives a dot.
        const std::optional<ColorPair> dot = file.changed ? std::optional(Theme::accent) : std::nullopt;
        StyledButton *button = railButton(new RailBadge(Service::figma, dot, file.selected), rowsParent());
        button->setObjectName(u"diseno.archivo"_s);
        button->setToolTip(plainToolTip(file.help));
        button->setAccessibleName(u"Diseño: "_s + file.name);
        const QString key = file.key;
        connect(button, &QAbstractButton::clicked, &state, [&state, key] { showLater(state, AppScreen::design(key)); });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    // The rail has one plus button whether or not there are files, so its wording has to tell
    // connecting the first file from adding another.
    const QString addHelp = m_face.files.isEmpty() ? u"Conectar Figma"_s : u"Añadir un archivo de Figma"_s;
    StyledButton *plus = SidebarParts::railPlus(rowsParent());
    plus->setObjectName(u"diseno.anadir"_s);
    plus->setToolTip(plainToolTip(addHelp));
    plus->setAccessibleName(addHelp);
    connect(plus, &QAbstractButton::clicked, &state, [&state] { state.sheets().setConnecting(Service::figma); });
    column->addWidget(plus, 0, Qt::AlignHCenter);
}

} // namespace tavorn
