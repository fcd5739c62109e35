/*
 * Draws the sketches tab and turns clicks into view state or calls on the sketches state. Store
 * and AI signals post a redraw, which computes a new SpecSketchesTabModel; when that differs from
 * the one drawn, rebuild() replaces the toolbar and the notes around a canvas that stays. Comment
 * mode, the pending pin and the highlight are not part of that model, so the methods that change
 * them refresh the view themselves, mostly through showCanvas(). For a version with HTML,
 * showCanvas() fills the web view and ends in placeField(), where m_pending decides whether the
 * floating comment field exists.
 */
#include "sketches/SpecSketchesTab.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "editor/EditorWidgets.h"
#include "pages/ListEmpty.h"
#include "platform/DesktopApplication.h"
#include "platform/DetachedTask.h"
#include "platform/FileManager.h"
#include "sketches/SketchWebView.h"
#include "sketches/SketchesState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/SegmentedControl.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A bar or panel with a hairline on one edge and an optional fill.
class EdgedPanel final : public QWidget
{
public:
    EdgedPanel(Qt::Edge edge, std::optional<ColorPair> fill, QWidget *parent)
        : QWidget(parent), m_edge(edge), m_fill(fill)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The fill goes first, or it would cover the hairline.
        if (m_fill)
            painter.fillRect(rect(), Theme::color(*m_fill));
        const QColor line = Theme::color(Theme::border);
        // An edge other than the bottom puts the line at x 0, the left side.
        if (m_edge == Qt::BottomEdge)
            painter.fillRect(QRect(0, height() - 1, width(), 1), line);
        else
            painter.fillRect(QRect(0, 0, 1, height()), line);
    }

private:
    Qt::Edge m_edge;
    std::optional<ColorPair> m_fill;
};

// The canvas's frame: tells its owner when its size changes, so the floating
// comment field keeps its place over the sketch's bottom edge.
class CanvasBox final : public QWidget
{
public:
    CanvasBox(std::function<void()> resized, QWidget *parent) : QWidget(parent), m_resized(std::move(resized)) { }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_resized();
    }

private:
    std::function<void()> m_resized;
};

// A comment's number in its 18-point circle: the accent for the AI's, the
// primary colour for the person's.
class PinNumber final : public QWidget
{
public:
    PinNumber(int number, bool byTavorn, QWidget *parent) : QWidget(parent), m_number(number), m_byTavorn(byTavorn)
    {
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(m_byTavorn ? Theme::accent : Theme::primary));
        painter.drawEllipse(rect());
        painter.setPen(Theme::color(m_byTavorn ? Theme::onAccent : Theme::onPrimary));
        painter.setFont(Theme::font(10, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_byTavorn;
};

// One comment of the notes panel, filled while its pin is highlighted; the
// pointer over it highlights its pin.
class CommentRow final : public QWidget
{
public:
    // The row keeps no highlight of its own: it asks the highlighted callback at each paint and
    // reports the pointer through hover. Whoever changes the highlight must therefore call
    // update() on the rows, as setHighlighted() does.
    CommentRow(const SketchComment &comment, std::function<bool(int)> highlighted,
               std::function<void(std::optional<int>)> hover, std::function<void()> remove, QWidget *parent)
        : QWidget(parent), m_id(comment.id), m_highlighted(std::move(highlighted)), m_hover(std::move(hover))
    {
        // setHighlighted() finds the rows by this name; under another name they would not be
        // repainted.
        setObjectName(u"sketchComment"_s);
        setAttribute(Qt::WA_Hover);
        auto *row = Box::row(this, 8, {6, 6, 6, 6});
        row->addWidget(new PinNumber(comment.number(), comment.byTavorn, this), 0, Qt::AlignTop);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        lines->addWidget(themedLabel(comment.byTavorn ? u"Tavorn"_s : u"Tú"_s, 11, QFont::DemiBold,
                                     comment.byTavorn ? Theme::accent : Theme::textStrong, this));
        QLabel *text = themedLabel(comment.text, 0, QFont::Normal, Theme::textBody, this);
        text->setObjectName(u"commentText"_s);
        // A label guesses the format by default, so a comment holding markup would be rendered
        // instead of shown as typed.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        lines->addWidget(text);
        if (comment.source) {
            QLabel *source = themedLabel(u"Fuente: "_s + *comment.source, 11, QFont::Normal, Theme::textFaint, this);
            source->setTextFormat(Qt::PlainText);
            source->setWordWrap(true);
            lines->addWidget(source);
        }
        row->addLayout(lines, 1);
        auto *remover = new StyledButton(LinkButtonStyle(), QString(), this);
        remover->setObjectName(u"deleteComment"_s);
        remover->setSymbol(u"xmark"_s);
        remover->setSymbolSize(10);
        remover->setToolTip(u"Quitar este comentario"_s);
        remover->setAccessibleName(u"Quitar este comentario"_s);
        EditorWidgets::tint(remover, Theme::textFaint);
        // The callback runs inside a click of the row's own button, so it must not delete the row
        // on the spot.
        connect(remover, &StyledButton::clicked, this, std::move(remove));
        row->addWidget(remover, 0, Qt::AlignTop);
    }

    int commentID() const { return m_id; }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QWidget::enterEvent(event);
        m_hover(m_id);
    }
    void leaveEvent(QEvent *event) override
    {
        QWidget::leaveEvent(event);
        m_hover(std::nullopt);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_highlighted(m_id))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::selected));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    int m_id;
    std::function<bool(int)> m_highlighted;
    std::function<void(std::optional<int>)> m_hover;
};

// Takes a widget out of the view and deletes it once control is back in the
// event loop: it may hold the button whose click is being handled.
void discard(auto *&widget)
{
    if (!widget)
        return;
    // Hidden before it loses its parent, since a widget without a parent is a window of its own.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
    // Clearing the caller's pointer lets it serve as the test for whether the widget exists.
    // Pointers to widgets inside it are not touched: the caller resets those.
    widget = nullptr;
}

// Whether the typed text holds more than spaces and tabs.
bool hasText(const QString &text)
{
    // Empty text and " \t" give false, " a" gives true. Other white space, such as a line break,
    // counts as text.
    return std::ranges::any_of(text, [](QChar c) { return c != u' ' && c != u'\t'; });
}

// Blocks until the dialog closes and returns an empty string when it is cancelled, which
// exportToFigma() takes as "do not save".
QString chooseSaveFile(QWidget *parent, const QString &proposed, const QString &message)
{
    // Qt's own dialog, so the message can stand under its fields.
    QFileDialog dialog(parent, u"Llevar a Figma"_s, QDir::home().filePath(proposed), u"HTML (*.html)"_s);
    // Set before the other properties, as Qt asks: the dialog's own widgets, and so the layout
    // used below, depend on it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets one: "boceto" is saved as "boceto.html".
    dialog.setDefaultSuffix(u"html"_s);
    dialog.selectFile(proposed);
    // The grid is a detail of Qt's dialog, hence the checked cast: with another layout the dialog
    // still works, without the note.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
        auto *note = new QLabel(message, &dialog);
        note->setWordWrap(true);
        // One row past the last, across all the columns, so no existing field is moved.
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

const QString SpecSketchesTab::exportMessage
    = u"Después, en Figma, impórtalo con un plugin de HTML a diseño (por ejemplo «html.to.design»)."_s;

SpecSketchesTab::SpecSketchesTab(AppState &state, const PageSummary &page, QWidget *parent)
    : QWidget(parent), m_state(state), m_page(page), m_redraw(this, [this] { redraw(); })
{
    setObjectName(u"specSketchesTab"_s);
    // Defaults for the two outside effects of an export; setSaveChooser() and setDesktop() replace
    // them.
    m_saveChooser
        = [this](const QString &proposed, const QString &message) { return chooseSaveFile(this, proposed, message); };
    m_desktop.showFile = [&state](const QString &path) {
        FileManager::showItem(path, [&state](const QUrl &folder) { state.openURL(folder); });
    };
    m_desktop.openFigma = [] {
        if (const std::optional<DesktopApplication> figma = DesktopApplication::named(u"Figma"_s))
            figma->launch();
    };
    // Recorded before the first redraw(), so a version that already exists does not count as new
    // and m_selected stays empty until the person chooses or a job adds one.
    const QList<Sketch> versions = state.sketches().ofSpec(page.id);
    if (!versions.isEmpty())
        m_newestID = versions.first().id;

    m_column = Box::column(this, 0);
    // Signals only post the redraw; the direct call below gives the tab its content before the
    // constructor returns.
    const auto post = [this] { m_redraw.post(); };
    connect(&state, &AppState::storePagesChanged, this, post);
    connect(&state, &AppState::storePageListChanged, this, post);
    connect(&state.ai(), &AIState::pmJobChanged, this, post);
    redraw();
}

void SpecSketchesTab::setPage(const PageSummary &page)
{
    if (m_page == page)
        return;
    // Stored even if the redraw then finds an equal model: the export reads the spec's code from
    // m_page when it runs.
    m_page = page;
    m_redraw.post();
}

// Runs from the constructor, from choose() and as the posted call. It compares models before
// touching widgets, so a signal that changes nothing visible does not replace the notes and lose
// their scroll position.
void SpecSketchesTab::redraw()
{
    m_redraw.done();
    const QList<Sketch> versions = m_state.sketches().ofSpec(m_page.id);
    // A new newest version (a job's page) is shown at once.
    const std::optional<QUuid> newest = versions.isEmpty() ? std::nullopt : std::optional(versions.first().id);
    // With A newest and chosen, a new version B makes the ids differ and B is selected. The next
    // redraw finds B in m_newestID and leaves a later choice of A alone. Removing B also changes
    // the newest id, so A is selected then.
    if (newest && newest != m_newestID)
        m_selected = newest;
    m_newestID = newest;
    SpecSketchesTabModel next = SpecSketchesTabModel::of(m_state, m_page.id, m_selected);
    // m_drawn forces the first build, since a first model equal to the default-built m_model would
    // otherwise draw nothing.
    if (m_drawn && next == m_model)
        return;
    m_drawn = true;
    m_model = std::move(next);
    rebuild();
}

// Switches between two contents of the tab: the empty page, and the toolbar over a row of canvas
// and notes. m_row is set only while the second is up, so it tells which one is there.
void SpecSketchesTab::rebuild()
{
    if (!m_model.current) {
        discard(m_content);
        m_content = buildEmpty();
        m_column->addWidget(m_content);
        // All of these live somewhere inside the m_content just discarded. Left set, they would
        // lead later calls such as placeField() to deleted widgets. The pending pin and the draft
        // are values and survive.
        m_toolbar = m_notes = m_row = nullptr;
        m_canvasStack = nullptr;
        m_drawing = m_canvasBox = m_fieldBox = nullptr;
        m_web = nullptr;
        m_field = nullptr;
        m_commentButton = nullptr;
        return;
    }
    // Built when the first version replaces the empty page, then kept, so the web view and a
    // half-typed comment outlast changes of version. m_content is still null on the tab's very
    // first build, which discard() accepts.
    if (!m_row) {
        discard(m_content);
        m_content = new QWidget(this);
        auto *column = Box::column(m_content, 0);
        m_row = new QWidget(m_content);
        auto *row = Box::row(m_row, 0);
        m_canvasStack = new QStackedWidget(m_row);
        m_drawing = new ListEmpty(u"Tavorn está dibujando…"_s, u"La versión aparecerá aquí en cuanto la escriba."_s,
                                  new Spinner(32), nullptr, m_canvasStack);
        m_canvasStack->addWidget(m_drawing);
        m_canvasBox = new CanvasBox([this] { placeField(); }, m_canvasStack);
        // This layout is where showCanvas() adds the web view. The comment field stays out of it
        // and is positioned by hand, to float over the sketch.
        Box::column(m_canvasBox);
        m_canvasStack->addWidget(m_canvasBox);
        row->addWidget(m_canvasStack, 1);
        column->addWidget(m_row, 1);
        m_column->addWidget(m_content);
    }
    // The cast holds because m_row is set here, so m_content is the widget given a column above
    // and not the empty page.
    auto *column = static_cast<QVBoxLayout *>(m_content->layout());
    discard(m_toolbar);
    m_toolbar = buildToolbar();
    // Index 0 keeps the toolbar above the row however often it is replaced.
    column->insertWidget(0, m_toolbar);
    discard(m_notes);
    m_notes = buildNotes();
    m_row->layout()->addWidget(m_notes);
    showCanvas();
}

// Used by both the empty page and the toolbar, so a new job begins the same way from either.
StyledButton *SpecSketchesTab::sketchButton(const QString &title, bool prominent, QWidget *parent)
{
    auto *button = new StyledButton(QuietButtonStyle(prominent), title, parent);
    button->setObjectName(u"sketchButton"_s);
    button->setEnabled(!m_model.jobRunning);
    button->setToolTip(u"Tavorn hace una versión nueva con tu Claude Code, a partir de la spec, el research y el "
                       u"código del producto"_s);
    // A new job ends comment mode and drops the pending pin. Neither is in the model, so a redraw
    // could find it equal and leave the old look: hence the direct rebuild(). It still draws the
    // model from before the click; the job's progress comes with a later redraw.
    connect(button, &StyledButton::clicked, this, [this] {
        m_commenting = false;
        m_pending.reset();
        start();
        rebuild();
    });
    return button;
}

QWidget *SpecSketchesTab::buildEmpty()
{
    QWidget *icon = nullptr;
    StyledButton *action = nullptr;
    // While a job works there is a spinner and no button, so the empty page offers no second
    // start.
    if (m_model.working) {
        icon = new Spinner(32);
    } else {
        icon = new SymbolView(u"pencil.and.scribble"_s, 28, Theme::textFaint);
        action = sketchButton(u"Bocetar con Tavorn"_s, true, nullptr);
    }
    return new ListEmpty(m_model.emptyTitle, m_model.emptyDetail, icon, action, this);
}

// Made anew at each rebuild(), so its texts and enabled states are set once here and do not follow
// the model later. The comment button is the exception: setCommenting() updates it in place.
QWidget *SpecSketchesTab::buildToolbar()
{
    auto *bar = new EdgedPanel(Qt::BottomEdge, std::nullopt, m_content);
    bar->setObjectName(u"sketchToolbar"_s);
    bar->setFixedHeight(44);
    auto *row = Box::row(bar, 10, {20, 0, 20, 0});

    auto *picker = new SegmentedControl(m_model.segments, bar);
    picker->setObjectName(u"versionPicker"_s);
    picker->setCurrentIndex(m_model.currentIndex);
    picker->setToolTip(u"Elige qué versión del boceto ver"_s);
    // Segment i stands for versions[i]. The list is read at the time of the click, hence the range
    // check.
    connect(picker, &SegmentedControl::activated, this, [this](int index) {
        if (index >= 0 && index < m_model.versions.size())
            choose(m_model.versions[index].id);
    });
    row->addWidget(picker);
    row->addWidget(makeLabel(u"boceto para decidir · no es el diseño final"_s, {12, Theme::textFaint}, bar));
    row->addStretch(1);

    // A working job leaves just the picker and the step in the bar. m_commentButton has to be
    // cleared on this path, because the button it pointed to went with the previous toolbar and
    // setCommenting() tests the pointer.
    if (m_model.working) {
        row->addWidget(new Spinner(16, bar));
        QLabel *step = makeLabel(m_model.step, LabelLook::secondary(), bar);
        step->setObjectName(u"jobStep"_s);
        row->addWidget(step);
        m_commentButton = nullptr;
        return bar;
    }

    // A copy, which the click handlers below capture: they act on the version this toolbar was
    // built for, whatever m_model holds by then.
    const Sketch current = *m_model.current;
    // Once a decision exists, a button that opens it takes the place of the one that chooses the
    // version.
    if (m_model.decision) {
        auto *chosen = new StyledButton(QuietButtonStyle(), m_model.chosenTitle, bar);
        chosen->setObjectName(u"chosenButton"_s);
        chosen->setToolTip(u"Abrir la decisión que eligió esta versión"_s);
        // Opening the decision closes this page: not from inside the click.
        connect(chosen, &StyledButton::clicked, this, [&state = m_state, id = m_model.decision->id] {
            // The state is both context and capture, so the call still runs, and touches nothing
            // of this tab, when the tab is gone by then.
            QTimer::singleShot(0, &state, [&state, id] { state.setSelectedPageID(id); });
        });
        row->addWidget(chosen);
    } else {
        auto *choose = new StyledButton(QuietButtonStyle(), u"Elegir esta opción"_s, bar);
        choose->setObjectName(u"chooseButton"_s);
        choose->setEnabled(!m_model.jobRunning);
        choose->setToolTip(u"Quedarte con esta versión: Tavorn escribe la decisión con sus opciones y su porqué"_s);
        connect(choose, &StyledButton::clicked, this,
                [&state = m_state, current] { startStateTask(state, state.sketches().chooseSketch(current)); });
        row->addWidget(choose);
    }
    auto *figma = new StyledButton(QuietButtonStyle(), u"Llevar a Figma"_s, bar);
    figma->setObjectName(u"exportButton"_s);
    figma->setToolTip(u"Guarda el boceto como HTML para importarlo en Figma y pulirlo allí"_s);
    connect(figma, &StyledButton::clicked, this, [this, current] { exportToFigma(current); });
    row->addWidget(figma);

    // Drawn on the primary fill while on, as the frame screen's comment mode.
    m_commentButton = new StyledButton(QuietButtonStyle(m_commenting), u"Comentar"_s, bar);
    m_commentButton->setObjectName(u"commentToggle"_s);
    m_commentButton->setSymbol(u"text.bubble"_s);
    m_commentButton->setCheckable(true);
    m_commentButton->setChecked(m_commenting);
    m_commentButton->setToolTip(u"Haz clic en un punto del boceto para comentarlo"_s);
    // A checkable button has already flipped itself when clicked arrives. m_commenting stays the
    // authority: setCommenting() flips it and sets the button's check to match.
    connect(m_commentButton, &StyledButton::clicked, this, [this] { setCommenting(!m_commenting); });
    row->addWidget(m_commentButton);
    row->addWidget(sketchButton(m_model.sketchTitle, m_model.sketchProminent, bar));
    return bar;
}

// Needs m_model.current; rebuild() calls it after checking that.
QWidget *SpecSketchesTab::buildNotes()
{
    auto *panel = new EdgedPanel(Qt::LeftEdge, Theme::panel, m_row);
    panel->setObjectName(u"sketchNotes"_s);
    panel->setFixedWidth(notesWidth);
    // The left margin of 1 keeps the scroll area off the hairline painted at x 0.
    auto *outer = Box::column(panel, Box::styleSpacing, {1, 0, 0, 0});
    auto *scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always there, the width left for the wrapped texts does not change when a
    // comment makes the list overflow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inside = new QWidget(scroll);
    auto *column = Box::column(inside, 10, {18, 18, 18, 18});
    column->addWidget(themedLabel(u"Comentarios"_s, 13, QFont::DemiBold, Theme::textStrong, inside));
    if (m_model.comments.isEmpty()) {
        QLabel *hint
            = themedLabel(u"Pulsa «Comentar» y haz clic en el boceto."_s, 12, QFont::Normal, Theme::textFaint, inside);
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
    // Taken now, so a removal names the version whose comments are listed, even if another is
    // shown when it runs.
    const QUuid versionID = m_model.current->id;
    for (const SketchComment &comment : m_model.comments) {
        // The removal is queued with the tab as its context: it runs after the click is over, and
        // is dropped if the tab is destroyed first.
        column->addWidget(new CommentRow(
            comment, [this](int id) { return m_highlighted == id; },
            [this, id = comment.id](std::optional<int> hovered) {
                // Leaving clears the highlight only while it is still this row's. If the pointer
                // passes from comment 2 to 3 and the entry to 3 is handled first, m_highlighted is
                // 3 and the leave of 2 changes nothing.
                if (hovered)
                    setHighlighted(hovered);
                else if (m_highlighted == id)
                    setHighlighted(std::nullopt);
            },
            [this, comment, versionID] {
                // The row goes with the redraw the change causes.
                QMetaObject::invokeMethod(
                    this, [this, comment, versionID] { m_state.sketches().deleteSketchComment(comment, versionID); },
                    Qt::QueuedConnection);
            },
            inside));
    }
    column->addSpacing(6);
    // A separator: at height 1 the bottom hairline is drawn at y 0 and fills the whole panel.
    auto *line = new EdgedPanel(Qt::BottomEdge, std::nullopt, inside);
    line->setFixedHeight(1);
    column->addWidget(line);
    column->addSpacing(6);
    column->addWidget(themedLabel(u"Notas de Tavorn"_s, 13, QFont::DemiBold, Theme::textStrong, inside));
    QLabel *notes = themedLabel(m_model.notes, 0, QFont::Normal, Theme::textBody, inside);
    notes->setObjectName(u"sketchNotesText"_s);
    notes->setTextFormat(Qt::PlainText);
    notes->setWordWrap(true);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(notes);
    QLabel *version = themedLabel(m_model.versionLine, 11, QFont::Normal, Theme::textFaint, inside);
    version->setObjectName(u"versionLine"_s);
    column->addWidget(version);
    column->addStretch(1);
    // Comes after the layout is in place; a layout given to the content after setWidget() would
    // leave it unseen.
    scroll->setWidget(inside);
    outer->addWidget(scroll);
    return panel;
}

// Brings the canvas in line with the model and the view state. It needs m_canvasStack, which
// exists while m_model.current is set.
void SpecSketchesTab::showCanvas()
{
    // A version can exist before its HTML does. The web view is left as it was and the waiting
    // page covers it.
    if (!m_model.html) {
        m_canvasStack->setCurrentWidget(m_drawing);
        return;
    }
    // Created for the first version with HTML and reused for later ones, so canvas() is null until
    // then.
    if (!m_web) {
        m_web = SketchWebView::create(m_canvasBox);
        m_canvasBox->layout()->addWidget(m_web);
    }
    // The pins, the highlight and the pending point travel with the HTML, so even a hover over a
    // note comes through this call.
    m_web->setContent(SketchWebContent{*m_model.html, true, m_model.comments, m_highlighted, m_pending});
    // Set again at each call, because the mode may have changed since the last one. An empty
    // handler stops clicks from placing pins.
    if (m_commenting)
        m_web->setOnClick([this](QPointF point) { clickCanvas(point); });
    else
        m_web->setOnClick({});
    m_canvasStack->setCurrentWidget(m_canvasBox);
    placeField();
}

// Creates, moves or removes the comment field to match m_pending. Called from showCanvas() and
// from the resizes of the tab and of the canvas box, so it must be harmless to repeat.
void SpecSketchesTab::placeField()
{
    // The tab can be resized while the empty page is up, when there is no canvas to place anything
    // on.
    if (!m_canvasBox)
        return;
    if (!m_pending) {
        discard(m_fieldBox);
        // The line edit is a child of the discarded box, so its pointer has to go with it.
        m_field = nullptr;
        return;
    }
    // An existing field is only repositioned, which keeps its text, cursor and focus through
    // resizes and rebuilds.
    if (!m_fieldBox) {
        m_fieldBox = new OutlinedFrame(10, Theme::raised, Theme::border, m_canvasBox);
        m_fieldBox->setObjectName(u"commentField"_s);
        auto *row = Box::row(m_fieldBox, 8, {10, 10, 10, 10});
        m_field = new QLineEdit(m_fieldBox);
        m_field->setFrame(false);
        // Plain: the field draws on the box's own fill.
        QPalette plain = m_field->palette();
        plain.setColor(QPalette::Base, Qt::transparent);
        m_field->setPalette(plain);
        m_field->setPlaceholderText(u"Escribe tu comentario…"_s);
        // Takes up text that is already there, as when the canvas was torn down and built again
        // with a pin pending.
        m_field->setText(m_draftComment);
        row->addWidget(m_field, 1);
        auto *cancel = new StyledButton(QuietButtonStyle(), u"Cancelar"_s, m_fieldBox);
        cancel->setObjectName(u"cancelComment"_s);
        cancel->setToolTip(u"No dejar el comentario"_s);
        row->addWidget(cancel);
        auto *send = new StyledButton(QuietButtonStyle(true), u"Comentar"_s, m_fieldBox);
        send->setObjectName(u"saveComment"_s);
        send->setToolTip(u"Guardar el comentario en este punto"_s);
        send->setEnabled(hasText(m_draftComment));
        row->addWidget(send);
        // textEdited comes from typing, not from setText() or clear(), so changes made in code do
        // not pass through here by themselves.
        connect(m_field, &QLineEdit::textEdited, this, [this, send](const QString &text) {
            m_draftComment = text;
            send->setEnabled(hasText(text));
        });
        // The version is read when Enter is pressed, not captured: the field outlives rebuilds,
        // and the comment belongs to the version shown at that moment.
        connect(m_field, &QLineEdit::returnPressed, this, [this] {
            if (m_model.current)
                save(*m_model.current);
        });
        connect(send, &StyledButton::clicked, this, [this] {
            if (m_model.current)
                save(*m_model.current);
        });
        connect(cancel, &StyledButton::clicked, this, &SpecSketchesTab::cancelComment);
        // A child added to a parent already on screen stays hidden until it is shown.
        m_fieldBox->show();
        m_field->setFocus(Qt::OtherFocusReason);
    }
    // In an 800 by 600 canvas the area runs from 16 to 783 across and 16 to 583 down. The width is
    // min(520, 768) = 520 and the left edge 399 - 260 = 139. QRect's bottom() is the last row
    // inside, hence the + 1: a field 44 high starts at 540, ends at 583 and leaves 16 free below.
    const QRect area = m_canvasBox->rect().adjusted(16, 16, -16, -16);
    const int width = std::min(fieldMaxWidth, area.width());
    const int height = m_fieldBox->sizeHint().height();
    m_fieldBox->setGeometry(area.center().x() - width / 2, area.bottom() - height + 1, width, height);
    // The web view is a sibling in the same box and would cover the field if it were higher in the
    // stack.
    m_fieldBox->raise();
}

void SpecSketchesTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeField();
}

void SpecSketchesTab::start()
{
    if (!m_state.selectedProduct())
        return;
    const std::optional<ClaudeCode::Status> status = m_state.ai().claudeStatus();
    // A status not known yet counts as not signed in and opens the settings too.
    if (!status || !status->loggedIn) {
        m_state.sheets().setShowingAISettings(true);
        return;
    }
    // The job belongs to the state: it goes on when this tab closes.
    AppState &state = m_state;
    // The task captures the state and the spec's id, nothing of the tab, so the tab may be
    // destroyed while it runs.
    startDetached(
        &state,
        [&state, specID = m_page.id]() -> QCoro::Task<void> {
            // The spec is the selected product's: another product selected
            // meanwhile gets no sketch of it.
            const CancellationToken product = state.productScope();
            // The token has to be taken before this wait: taken after it, it would belong to
            // whichever product is selected by then and the check below would miss the switch.
            const std::optional<QString> folder = co_await state.sketches().codeFolderForDesign();
            if (product.isCancelled())
                co_return;
            co_await state.sketches().sketchSpec(specID, folder);
        },
        logFailure(u"bocetar la spec"_s));
}

void SpecSketchesTab::save(const Sketch &version)
{
    // Without a pin there is nothing to store; this also stops a second call, since the first one
    // clears m_pending.
    if (!m_pending)
        return;
    const QPointF point = *m_pending;
    const QString text = m_draftComment;
    // Copied and cleared before the store is changed, so whatever that change sets off already
    // finds no pending pin.
    m_pending.reset();
    m_draftComment.clear();
    m_state.sketches().addSketchComment(text, point.x(), point.y(), version.id);
    // The pin's removal is not in the model, so the canvas is refreshed here; with m_pending empty
    // this also takes the field away.
    showCanvas();
}

void SpecSketchesTab::exportToFigma(const Sketch &version)
{
    // Asked before the dialog opens, so a version without HTML does not make the person choose a
    // file for nothing.
    const std::optional<QString> html = m_state.sketches().sketchHTML(version.id);
    if (!html)
        return;
    const QString proposed = SpecSketchesTabModel::exportFileName(m_page.code().value_or(QString()), version.version);
    const QString path = m_saveChooser ? m_saveChooser(proposed, exportMessage) : QString();
    if (path.isEmpty())
        return;
    // A failed write is not reported: the file manager shows what is there.
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target at commit(). If opening or
    // writing fails, commit() is skipped and a file already at that path keeps its content.
    if (file.open(QIODevice::WriteOnly) && file.write(html->toUtf8()) >= 0)
        file.commit();
    // Either hook may be left empty by setDesktop(), and calling an empty std::function throws.
    if (m_desktop.showFile)
        m_desktop.showFile(path);
    if (m_desktop.openFigma)
        m_desktop.openFigma();
}

void SpecSketchesTab::clickCanvas(QPointF point)
{
    if (!m_commenting)
        return;
    // A second click moves the one pending pin and starts its text over; there are never two.
    m_pending = point;
    m_draftComment.clear();
    // A field already open is reused and takes the focus back. Without one, showCanvas() leads to
    // placeField(), which makes it and focuses it.
    if (m_field) {
        m_field->clear();
        m_field->setFocus(Qt::OtherFocusReason);
    }
    showCanvas();
}

void SpecSketchesTab::choose(const QUuid &versionID)
{
    if (m_selected == versionID)
        return;
    m_selected = versionID;
    // Redrawn directly, so model() is up to date when this returns. The choice holds as long as
    // the newest version stays the same.
    redraw();
}

// Turning the mode off stops new pins but leaves a pending one and its field open; saving or
// cancelling closes those.
void SpecSketchesTab::setCommenting(bool on)
{
    if (m_commenting == on)
        return;
    m_commenting = on;
    // On the empty page the mode is only remembered, and the next toolbar and canvas are built
    // from it.
    if (m_model.current) {
        if (m_commentButton) {
            // The button is restyled in place, which spares a rebuild of the toolbar in the middle
            // of its own click.
            m_commentButton->setButtonStyle(QuietButtonStyle(on));
            m_commentButton->setChecked(on);
        }
        showCanvas();
    }
}

void SpecSketchesTab::setDraftComment(const QString &text)
{
    m_draftComment = text;
    // setText() does not send textEdited, so it is emitted by hand to run the handler that enables
    // the send button. Equal text needs neither.
    if (m_field && m_field->text() != text) {
        m_field->setText(text);
        Q_EMIT m_field->textEdited(text);
    }
}

// Only the pin is dropped here; the typed text stays in m_draftComment until the next canvas click
// clears it.
void SpecSketchesTab::cancelComment()
{
    m_pending.reset();
    showCanvas();
}

// Repaints rows and pins without a rebuild, which would replace the very row the pointer is on.
void SpecSketchesTab::setHighlighted(std::optional<int> id)
{
    if (m_highlighted == id)
        return;
    m_highlighted = id;
    // The id is kept even with no version shown, but then there are no rows or canvas to refresh.
    if (!m_model.current)
        return;
    if (m_notes) {
        // The rows only need a repaint: each asks for m_highlighted again while painting, so it
        // must be set before this.
        for (QWidget *row : m_notes->findChildren<QWidget *>(u"sketchComment"_s))
            row->update();
    }
    showCanvas();
}

} // namespace tavorn
