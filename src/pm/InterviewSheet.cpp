/*
 * Builds the idea interview's chat sheet and keeps its widgets in step with an InterviewModel.
 * Typing, sending and choosing a name go to the model, and the model's changed signal comes back
 * through refresh, which redraws from the model's state. Two signals of the app state reach
 * narrower parts: job progress updates the thinking row and the page list updates the page button.
 * Bubbles are appended and not rebuilt, so m_shownMessages records how far the conversation has
 * been drawn. The scroll area stays at the end of the conversation until the person scrolls, and a
 * new message takes it there again.
 */
#include "pm/InterviewSheet.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "platform/DetachedTask.h"
#include "pm/InlineMarkdown.h"
#include "pm/InterviewModel.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/Hairline.h"
#include "ui/style/PlainScrollArea.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A message's rounded background: the raised colour at 55 % for Tavorn, the
// selected colour for the person.
class BubbleFrame final : public QWidget
{
public:
    BubbleFrame(bool fromTavorn, QWidget *parent) : QWidget(parent), m_fromTavorn(fromTavorn) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up at each paint, so a repaint after a theme change uses the new
        // one.
        QColor fill = Theme::color(m_fromTavorn ? Theme::raised : Theme::selected);
        if (m_fromTavorn)
            fill.setAlphaF(0.55f);
        // Without this the painter's default pen would draw an outline around the bubble.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    bool m_fromTavorn;
};

// One message's row: the bubble as wide as its text, up to the row's width
// less 60 points, against the row's left edge for Tavorn and its right edge
// for the person.
class MessageRow final : public QWidget
{
public:
    // The heading is null for the person's messages; bubble passes one only for Tavorn's.
    MessageRow(QWidget *bubble, QLabel *text, QLabel *heading, QWidget *parent)
        : QWidget(parent), m_bubble(bubble), m_text(text), m_heading(heading)
    { }

protected:
    // Lays the text out in a scratch document with no width set, which gives the width it would
    // take without wrapping, and fixes the bubble to that width within the row's limits. A
    // wrapping label's own size hint doesn't give this width.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        QTextDocument document;
        // A text document has a margin by default, which would be counted as text width.
        document.setDocumentMargin(0);
        document.setDefaultFont(m_text->font());
        // The label's text is HTML, so it must be measured as HTML; as plain text its tags would
        // add to the width.
        document.setHtml(m_text->text());
        int natural = int(std::ceil(document.idealWidth()));
        // A very short answer can be narrower than the "Tavorn" heading above it.
        if (m_heading)
            natural = std::max(natural, m_heading->sizeHint().width());
        // The bubble needs its layout before the row is first resized; bubble installs it before
        // it creates the row.
        const QMargins margins = m_bubble->layout()->contentsMargins();
        const int wanted = natural + margins.left() + margins.right() + 2;
        // In a row 580 wide, a text of 200 with side margins of 12 wants 200 + 12 + 12 + 2 = 226
        // and gets it; a text of 700 wants 726 and is held to 520, where it wraps. The minimum of
        // 40 wins over the limit when the row is narrower than 100.
        m_bubble->setFixedWidth(std::max(40, std::min(wanted, width() - 60)));
    }

private:
    QWidget *m_bubble;
    QLabel *m_text;
    QLabel *m_heading;
};

// The name is the object name, not the label. The name choices share one, by which showNames finds
// them.
StyledButton *quiet(const QString &text, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new StyledButton(QuietButtonStyle(false), text, parent);
    button->setToolTip(tip);
    button->setObjectName(name);
    return button;
}

} // namespace

// The parts are created from top to bottom, then connected, then filled. The sheet is the model's
// parent, so the model goes with it.
InterviewSheet::InterviewSheet(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(new InterviewModel(state, this))
{
    setObjectName(u"interviewSheet"_s);
    setFixedSize(620, 640);
    followTheme(this, [this] { setFont(Theme::font(13)); });

    auto *column = Box::column(this, 0);
    column->addWidget(header());
    column->addWidget(new Hairline(this));

    auto *content = new QWidget;
    auto *stack = Box::column(content, 10, {20, 16, 20, 16});
    // The messages have a layout of their own, so that a bubble added later lands above the
    // thinking row.
    m_messages = new QVBoxLayout;
    m_messages->setSpacing(10);
    stack->addLayout(m_messages);
    m_thinkingRow = new QWidget(content);
    auto *thinking = Box::row(m_thinkingRow, 8);
    m_spinner = new Spinner(14, m_thinkingRow);
    thinking->addWidget(m_spinner);
    m_step = themedLabel(QString(), 0, QFont::Normal, Theme::textFaint, m_thinkingRow);
    m_step->setObjectName(u"interviewStep"_s);
    // The step's text comes from the job; as plain text, anything in it that looks like markup is
    // shown literally.
    m_step->setTextFormat(Qt::PlainText);
    thinking->addWidget(m_step, 1);
    stack->addWidget(m_thinkingRow);
    // Takes the spare height, which keeps a short conversation at the top.
    stack->addStretch(1);
    m_scroll = plainScrollArea(content, this);
    m_scroll->setObjectName(u"interviewMessages"_s);
    column->addWidget(m_scroll, 1);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // A new bubble gets its height in a later layout pass, so the maximum can grow after
    // showMessages has scrolled. This follows it to the new end.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_pinnedToEnd)
            bar->setValue(maximum);
    });
    // Emitted for the person's scrolling but not for setValue, so the sheet's own scrolling
    // doesn't release the pin.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_pinnedToEnd = false; });

    m_namePicker = new QWidget(this);
    m_namePicker->setObjectName(u"interviewNames"_s);
    column->addWidget(m_namePicker);
    column->addWidget(new Hairline(this));
    column->addWidget(inputRow());

    connect(m_model, &InterviewModel::changed, this, &InterviewSheet::refresh);
    // The job's step can change while the model stays the same, so the row listens to the job as
    // well.
    connect(&state.ai(), &AIState::pmJobChanged, this, &InterviewSheet::showThinking);
    // The page may be listed only after the answer that named its code.
    connect(&state, &AppState::storePageListChanged, this, &InterviewSheet::showPageButton);
    // Must stay last: it uses the widgets created above, including those from header and inputRow.
    refresh();
}

QWidget *InterviewSheet::header()
{
    auto *header = new QWidget(this);
    header->setFixedHeight(52);
    auto *row = Box::row(header, 10, {20, 0, 16, 0});
    row->addWidget(themedLabel(u"Tu idea"_s, 15, QFont::DemiBold, Theme::textStrong, header));
    row->addWidget(
        themedLabel(u"Entender → Desafiar → Recortar → Research"_s, 11, QFont::Normal, Theme::textFaint, header));
    row->addStretch(1);
    // Starts without a label; showPageButton sets the text and decides whether it is visible.
    m_openPage = quiet(QString(), u"Abre la página de la idea"_s, u"interviewOpenPage"_s, header);
    connect(m_openPage, &StyledButton::clicked, this, &InterviewSheet::openPage);
    row->addWidget(m_openPage);
    auto *close = quiet(u"Cerrar"_s, u"Cerrar; la idea queda guardada"_s, u"interviewClose"_s, header);
    connect(close, &StyledButton::clicked, this, [this] { dismissSheet(this); });
    row->addWidget(close);
    return header;
}

QWidget *InterviewSheet::inputRow()
{
    auto *input = new QWidget(this);
    auto *row = Box::row(input, 10, {16, 12, 16, 12});
    // The input field's rounded box on the window colour.
    auto *frame = new RoundedBox(Theme::window, 1, Theme::border, 1, 8, input);
    auto *inside = Box::row(frame, Box::styleSpacing, {6, 4, 6, 4});
    m_field = new GrowingTextField(5, frame);
    m_field->setObjectName(u"interviewDraft"_s);
    m_field->setPlaceholderText(u"Responde a Tavorn…"_s);
    m_field->setAccessibleName(u"Tu respuesta"_s);
    m_field->setFrameShape(QFrame::NoFrame);
    // The field and its viewport each paint a background; both are turned off so that the rounded
    // box shows through.
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setAutoFillBackground(false);
    inside->addWidget(m_field);
    row->addWidget(frame, 1);
    // The tooltip and the shortcut share this sequence. On macOS Qt maps CTRL to the Command key,
    // and the native text shows it that way.
    const QKeySequence sendKey(Qt::CTRL | Qt::Key_Return);
    m_send = new StyledButton(AccentButtonStyle(), u"Enviar"_s, input);
    m_send->setObjectName(u"interviewSend"_s);
    m_send->setToolTip(u"Enviar (%1)"_s.arg(sendKey.toString(QKeySequence::NativeText)));
    row->addWidget(m_send, 0, Qt::AlignBottom);
    connect(m_send, &StyledButton::clicked, this, &InterviewSheet::send);
    connect(m_field, &GrowingTextField::submitted, this, &InterviewSheet::send);
    auto *shortcut = new QShortcut(sendKey, this);
    connect(shortcut, &QShortcut::activated, this, &InterviewSheet::send);
    // Passes each edit to the model, so the draft there is current when send runs.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { m_model->setDraft(m_field->text()); });
    return input;
}

// Returns a row without a parent; the layout that showMessages adds it to gives it one.
QWidget *InterviewSheet::bubble(const QString &text, bool fromTavorn)
{
    auto *frame = new BubbleFrame(fromTavorn, nullptr);
    frame->setObjectName(fromTavorn ? u"tavornMessage"_s : u"personMessage"_s);
    auto *column = Box::column(frame, 3, {12, 8, 12, 9});
    QLabel *heading = nullptr;
    if (fromTavorn) {
        heading = themedLabel(u"Tavorn"_s, 11, QFont::DemiBold, Theme::accent, frame);
        column->addWidget(heading);
    }
    auto *label = themedLabel(QString(), 0, QFont::Normal, Theme::text, frame);
    label->setObjectName(u"messageText"_s);
    // Set explicitly rather than detected, because MessageRow measures this same text as HTML.
    label->setTextFormat(Qt::RichText);
    label->setText(InlineMarkdown::toHtml(text));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // With this off, the label reports a clicked link through linkActivated, and followLink
    // decides what to do with it.
    label->setOpenExternalLinks(false);
    followTheme(label, [label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Link, Theme::color(Theme::accent));
        label->setPalette(palette);
    });
    connect(label, &QLabel::linkActivated, this, &InterviewSheet::followLink);
    column->addWidget(label);
    auto *row = new MessageRow(frame, label, heading, nullptr);
    // The row needs the bubble in its constructor, so the bubble is created first and gets its
    // parent here.
    frame->setParent(row);
    auto *line = Box::row(row, 0);
    if (!fromTavorn)
        line->addStretch(1);
    line->addWidget(frame);
    if (fromTavorn)
        line->addStretch(1);
    return row;
}

void InterviewSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::panel));
}

// Runs at construction and on each change of the model, whatever changed, so each step compares or
// sets state and can be repeated.
void InterviewSheet::refresh()
{
    showMessages();
    showThinking();
    showNames();
    showPageButton();
    // Setting the text moves the cursor and clears the undo history, so it is done only when the
    // model's draft differs from what is typed.
    if (m_field->text() != m_model->draft()) {
        // Keeps textChanged from sending the text back to setDraft during the refresh.
        const QSignalBlocker quiet(m_field);
        m_field->setPlainText(m_model->draft());
    }
    m_send->setEnabled(m_model->canSend());
}

void InterviewSheet::showMessages()
{
    const QList<InterviewMessage> &messages = m_model->messages();
    // With nothing new, the scroll position is left alone: a change to the draft must not pull the
    // person back to the end.
    if (messages.size() == m_shownMessages)
        return;
    // Messages are only ever added.
    for (qsizetype i = m_shownMessages; i < messages.size(); ++i)
        m_messages->addWidget(bubble(messages[i].text, messages[i].fromTavorn));
    // With 3 shown and 5 in the model, the loop adds those at 3 and 4 and this becomes 5.
    m_shownMessages = messages.size();
    m_pinnedToEnd = true;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void InterviewSheet::showThinking()
{
    const bool thinking = m_model->thinking();
    m_thinkingRow->setVisible(thinking);
    if (!thinking)
        return;
    const auto &job = m_state.ai().pmJob();
    // There may be no job to ask yet, or no longer; the general text stands in for its step.
    m_step->setText(job ? job->step : u"Pensando…"_s);
}

void InterviewSheet::showNames()
{
    const QStringList &names = m_model->names();
    m_namePicker->setVisible(!names.isEmpty());
    // The choices are rebuilt only when the names differ from those last shown.
    if (names != m_shownNames) {
        m_shownNames = names;
        // Direct children only: the others are deleted with their parents, and listing them here
        // would delete them twice.
        qDeleteAll(m_namePicker->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        // A widget holds one layout, so the old one must go before Box::row installs another. On
        // the first pass it is null, which delete accepts.
        delete m_namePicker->layout();
        auto *row = Box::row(m_namePicker, 8, {20, 8, 20, 8});
        row->addWidget(themedLabel(u"¿Cómo se llama?"_s, 12, QFont::DemiBold, Theme::textMuted, m_namePicker));
        for (const QString &name : names) {
            auto *choice = quiet(name, u"Llamar al producto «%1»"_s.arg(name), u"interviewName"_s, m_namePicker);
            // The name is captured by value, because the button outlives the loop and the model's
            // list can change.
            connect(choice, &StyledButton::clicked, this, [this, name] {
                startDetached(this, m_model->rename(name), logFailure(u"no se pudo cambiar el nombre"_s));
            });
            row->addWidget(choice);
        }
        row->addStretch(1);
    }
    // Outside the rebuild, since renaming can start or end while the names stay the same. A
    // running rename disables every choice.
    for (auto *choice : m_namePicker->findChildren<StyledButton *>(u"interviewName"_s))
        choice->setEnabled(!m_model->renaming());
}

// A code alone isn't enough: the button appears once a listed page has it, with a label such as
// "Ver S-12".
void InterviewSheet::showPageButton()
{
    const std::optional<QString> &code = m_model->pageCode();
    bool listed = false;
    if (code) {
        const QList<PageSummary> pages = m_state.pages();
        listed = std::ranges::any_of(pages, [&](const PageSummary &page) { return page.code() == code; });
    }
    m_openPage->setVisible(listed);
    if (listed)
        m_openPage->setText(u"Ver "_s + *code);
}

void InterviewSheet::send()
{
    // The shortcut and the field's own submit also lead here and don't depend on the button being
    // enabled.
    if (!m_model->canSend())
        return;
    startDetached(this, m_model->send(), logFailure(u"la entrevista no pudo seguir"_s));
}

void InterviewSheet::openPage()
{
    const std::optional<QString> code = m_model->pageCode();
    if (!code)
        return;
    // Kept in a local because the iterator found below points into it.
    const QList<PageSummary> pages = m_state.pages();
    const auto page = std::ranges::find_if(pages, [&](const PageSummary &page) { return page.code() == code; });
    if (page == pages.end())
        return;
    // Closing the sheet deletes it: what follows holds copies only.
    AppState &state = m_state;
    const QUuid pageID = page->id;
    dismissSheet(this);
    startStateTask(state, state.open(pageID));
}

void InterviewSheet::followLink(const QString &link)
{
    // Links come from message text, so one that InlineMarkdown doesn't accept is ignored.
    if (!InlineMarkdown::isClickable(link))
        return;
    const QUrl url(link);
    // The app's own links are handled inside it; the rest go to openURL.
    if (url.scheme().toLower() == u"tavorn")
        startStateTask(m_state, m_state.handle(link));
    else
        m_state.openURL(url);
}

} // namespace tavorn
