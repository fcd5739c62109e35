/*
 * Draws the card from a NewProductPathModel and rebuilds it whenever that model changes. Signals
 * from the app, AI, PM and settings objects post a redraw through m_redraw; refresh then computes
 * a new model, compares it with m_shown and, if they differ, replaces m_content as a whole. The
 * building methods and runButton read m_shown, so it has to be stored before they run. The
 * create-project sheet is followed through m_sheet, apart from the content, and survives a redraw.
 */
#include "start/NewProductPath.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "pm/PMState.h"
#include "start/CreateProjectSheet.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/TopLined.h"
#include "ui/style/WrappedText.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using Mark = NewProductPathModel::Mark;

// A step's round badge: a tick once done, its number otherwise.
class StepBadge final : public QWidget
{
public:
    // The mark is fixed for the badge's life, as a change of step builds new rows instead of
    // updating the old ones.
    StepBadge(int number, Mark mark, QWidget *parent) : QWidget(parent), m_number(number), m_mark(mark)
    {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The done, current and pending marks differ in outline and text colour, and only the
        // current one is filled, which is why its number takes the colour meant for text on
        // primary.
        const ColorPair outline = m_mark == Mark::done ? Theme::green
            : m_mark == Mark::current                  ? Theme::primary
                                                       : Theme::border;
        const ColorPair text = m_mark == Mark::done ? Theme::green
            : m_mark == Mark::current               ? Theme::onPrimary
                                                    : Theme::textFaint;
        painter.setPen(QPen(Theme::color(outline), 1.5));
        painter.setBrush(m_mark == Mark::current ? QBrush(Theme::color(Theme::primary)) : QBrush(Qt::NoBrush));
        // Inset by half the pen's width, to keep the outline whole within the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        painter.setPen(Theme::color(text));
        painter.setFont(Theme::font(11, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, m_mark == Mark::done ? u"✓"_s : QString::number(m_number));
    }

private:
    int m_number;
    Mark m_mark;
};

// Small muted text wrapped over at most two lines inside its own row, the
// second ending in "…" when cut, with the whole text as its tool tip.
WrappedText *twoLines(const QString &text, QWidget *parent)
{
    // The limit is two lines, so a long detail cannot stretch its row; the tool tip carries what
    // was cut.
    WrappedText *label = themedText(text, 12, QFont::Normal, Theme::textMuted, parent);
    label->setMaximumLines(2);
    label->setToolTip(plainToolTip(text));
    return label;
}

} // namespace

// Connects each source the model is computed from, then draws once directly, so the card is right
// before any signal comes.
NewProductPath::NewProductPath(AppState &state, const QUuid &productID, QWidget *parent)
    : QWidget(parent), m_state(state), m_productID(productID), m_layout(new QHBoxLayout(this)), m_redraw(this, [this] {
          refresh();
      })
{
    setObjectName(u"newProductPath"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Posted instead of calling refresh straight from the signal, so the redraw happens after the
    // code that made the change has returned.
    const auto later = [this] { m_redraw.post(); };
    for (const auto changed :
         {&AppState::storeProductsChanged, &AppState::storePagesChanged, &AppState::selectedProductIDChanged})
        connect(&state, changed, this, later);
    connect(&state.ai(), &AIState::pmJobChanged, this, later);
    connect(&state.pm(), &PMState::repoFolderChanged, this, later);
    // Hiding the card and metrics connections live in the settings.
    connect(&state.defaults(), &UserDefaults::changed, this, later);
    refresh();
}

// Null before a sheet is opened and again once the dialog is destroyed, since m_sheet is a
// QPointer.
QDialog *NewProductPath::creating() const
{
    return m_sheet;
}

// Stores the choice in the settings under the product's own key, so other products keep their
// cards, and redraws at once instead of waiting for the settings' signal.
void NewProductPath::hideForGood()
{
    NewProductPathModel::hide(m_state.defaults(), m_productID);
    refresh();
}

void NewProductPath::refresh()
{
    m_redraw.done();
    const NewProductPathModel model = NewProductPathModel::of(m_state, m_productID);
    // The test on m_content matters on the first call: a model that is not visible can equal the
    // default m_shown, and returning then would skip the setVisible(false) below.
    if (m_content && model == m_shown)
        return;
    // Stored before anything is built, because stepList and noteBox take their texts from m_shown.
    m_shown = model;
    if (m_content) {
        // Later: the click that changed the card may come from inside it.
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (!model.isVisible) {
        // The sheet belongs to the card: it goes when the card does.
        if (m_sheet)
            m_sheet->close();
        // Hides the whole widget, not just its content, so that the layout around it gives the
        // room back.
        setVisible(false);
        return;
    }
    m_content = new QWidget(this);
    auto *row = Box::row(m_content, 24);
    row->addWidget(stepList(), 1, Qt::AlignTop);
    row->addWidget(noteBox(), 0, Qt::AlignTop);
    m_layout->addWidget(m_content);
    // Now rather than on the layout's next turn: a redraw keeps its size.
    m_content->show();
    setVisible(true);
}

// Builds the header, with the counter and the hide button, and below it one row for each step of
// m_shown.
QWidget *NewProductPath::stepList()
{
    auto *panel = new RoundedBox(Theme::raised, 0.55, Theme::border, 1, 12, m_content);
    auto *column = Box::column(panel, 0, {18, 0, 18, 6});

    auto *header = Box::row(nullptr, 8, {0, 12, 0, 12});
    header->addWidget(themedLabel(u"De la idea al producto"_s, 0, QFont::DemiBold, Theme::textStrong, panel));
    header->addStretch(1);
    // The steps' ids start at 1, so the project step, the fourth, reads "paso 4 de 7".
    auto *counter
        = themedLabel(u"paso %1 de 7"_s.arg(m_shown.current.id()), 12, QFont::Normal, Theme::textFaint, panel);
    counter->setObjectName(u"pathCounter"_s);
    header->addWidget(counter);
    auto *hide = new StyledButton(LinkButtonStyle(), QString(), panel);
    hide->setObjectName(u"hidePath"_s);
    hide->setSymbol(u"xmark"_s);
    hide->setSymbolSize(10);
    hide->setToolTip(u"Ocultar el camino de este producto"_s);
    hide->setAccessibleName(u"Ocultar el camino de este producto"_s);
    followTheme(hide, [hide] {
        QPalette palette = hide->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::textFaint));
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textFaint));
        hide->setPalette(palette);
    });
    // A direct connection is enough here although the click removes its own button: refresh only
    // hides the old content and leaves its deletion to the event loop.
    connect(hide, &QAbstractButton::clicked, this, &NewProductPath::hideForGood);
    header->addWidget(hide);
    column->addLayout(header);
    for (const NewProductPathModel::Row &step : m_shown.rows)
        column->addWidget(stepRow(step, panel));
    return panel;
}

// One step's badge, title and detail. The id goes into the object name, as in pathStep-4, so each
// row can be found by its step.
QWidget *NewProductPath::stepRow(const NewProductPathModel::Row &row, QWidget *parent)
{
    auto *line = new TopLined(parent);
    line->setObjectName(u"pathStep-%1"_s.arg(row.step.id()));
    auto *layout = Box::row(line, 12, {0, 10, 0, 10});
    layout->addWidget(new StepBadge(row.step.id(), row.mark, line), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Weight singles out the current step, and colour the pending ones: a done title is strong in
    // colour but of normal weight.
    const bool current = row.mark == Mark::current;
    QLabel *title = wrappedLabel(row.step.title(), 0, current ? QFont::DemiBold : QFont::Normal,
                                 row.mark == Mark::pending ? Theme::textMuted : Theme::textStrong, line);
    title->setObjectName(u"title"_s);
    texts->addWidget(title);
    WrappedText *detail = twoLines(row.detail, line);
    detail->setObjectName(u"detail"_s);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    return line;
}

// The note on the current step, its button and, while the project is being created, a spinner with
// the job's step.
QWidget *NewProductPath::noteBox()
{
    auto *box = new RoundedBox(Theme::accent, 0.06, Theme::accent, 0.30, 12, m_content);
    box->setObjectName(u"pathNote"_s);
    box->setFixedWidth(320);
    auto *column = Box::column(box, 10, {16, 16, 16, 16});
    column->addWidget(themedLabel(u"Tavorn"_s, 0, QFont::DemiBold, Theme::accent, box));
    QLabel *note = wrappedLabel(m_shown.note, 0, QFont::Normal, Theme::textBody, box);
    note->setObjectName(u"noteText"_s);
    column->addWidget(note);
    auto *button = new StyledButton(QuietButtonStyle(true), m_shown.button, box);
    button->setObjectName(u"pathButton"_s);
    button->setToolTip(m_shown.button);
    // Disabled while a job runs on the project step, so that creating a project cannot be started
    // on top of it.
    button->setEnabled(m_shown.buttonEnabled);
    // Posted: a step may show another screen, replacing the home.
    connect(button, &QAbstractButton::clicked, this, &NewProductPath::runButton, Qt::QueuedConnection);
    column->addWidget(button, 0, Qt::AlignLeft);
    // Progress is part of the model, so each new step of the job makes the models differ and
    // rebuilds the card with the new text.
    if (m_shown.progress) {
        auto *progress = new QHBoxLayout;
        progress->setSpacing(6);
        auto *spinner = new Spinner(12, box);
        followTheme(spinner, [spinner] {
            QPalette palette = spinner->palette();
            palette.setColor(QPalette::WindowText, Theme::color(Theme::textMuted));
            spinner->setPalette(palette);
        });
        progress->addWidget(spinner, 0, Qt::AlignVCenter);
        WrappedText *step = twoLines(*m_shown.progress, box);
        step->setObjectName(u"pathProgress"_s);
        progress->addWidget(step, 1);
        column->addLayout(progress);
    }
    return box;
}

// Runs from the event loop, after the click, and so acts on the step shown by then. The project
// step is handled here and not in the model, since its sheet needs a window to open over.
void NewProductPath::runButton()
{
    if (m_shown.current != NewProductStep::project) {
        NewProductPathModel::run(m_state, m_shown.current);
        return;
    }
    // One sheet at a time: a second click while it is open does nothing, and once it is destroyed
    // m_sheet is null and a new one can open.
    if (m_sheet)
        return;
    // The product is looked up again by its id, as the card keeps no copy; if it has gone from the
    // store, no sheet opens.
    for (const Product &product : m_state.products()) {
        if (product.id == m_productID)
            m_sheet = CreateProjectSheet::present(window(), m_state, product);
    }
}

} // namespace tavorn
