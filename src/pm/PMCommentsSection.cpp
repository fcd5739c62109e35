/*
 * Builds the section's widgets from a stored model and rebuilds them when a newly derived model
 * differs. Changes of the comments, the job or the Claude status post a refresh; an equal model
 * keeps the widgets and only hands the current job to its row. The buttons never edit the widgets:
 * they start work on the application state, and the section follows when a signal arrives.
 */
#include "pm/PMCommentsSection.h"

#include "ai/AIState.h"
#include "ai/PMJobRow.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "pm/PMState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"
#include "workshop/WorkshopLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A comment's face: the raised colour at 55 % with the accent bar along its
// leading edge.
class CommentFace final : public QWidget
{
public:
    explicit CommentFace(QWidget *parent) : QWidget(parent) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        // The clip comes before both fills, so the square-cornered bar also follows the rounded
        // outline.
        painter.setClipPath(shape);
        QColor fill = Theme::color(Theme::raised);
        fill.setAlphaF(0.55f);
        painter.fillRect(rect(), fill);
        // Painted after the translucent fill, so the bar lies on top of it and keeps its own
        // colour.
        painter.fillRect(QRect(0, 0, 2, height()), Theme::color(Theme::accent));
    }
};

} // namespace

PMCommentsSection::PMCommentsSection(AppState &state, const QUuid &pageID, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_pageID(pageID),
      m_refresh(this, [this] { refresh(); }),
      m_layout(Box::column(this))
{
    setObjectName(u"pmCommentsSection"_s);
    const auto post = [this] { m_refresh.post(); };
    connect(&state.pm(), &PMState::pmCommentsChanged, this, post);
    connect(&state.ai(), &AIState::pmJobChanged, this, post);
    connect(&state.ai(), &AIState::claudeStatusChanged, this, post);
    // Set before the first build, which reads it. Nothing is posted here, so the section has its
    // content as soon as it is constructed.
    m_shown = PMCommentsSectionModel::of(state, pageID);
    build();
}

void PMCommentsSection::refresh()
{
    m_refresh.done();
    const PMCommentsSectionModel model = PMCommentsSectionModel::of(m_state, m_pageID);
    // The model does not hold the job's progress, so a new step text leaves it equal. The row then
    // takes the job in place, and the cards keep any text selected in them.
    if (model == m_shown) {
        if (m_jobRow && m_state.ai().pmJob())
            m_jobRow->setJob(*m_state.ai().pmJob());
        return;
    }
    // Replaced before build(), which takes its content from here.
    m_shown = model;
    // Later: the click that settled a comment came from inside the content.
    m_content->hide();
    // Until the event loop deletes it, the old content is hidden and so takes no room beside the
    // new one.
    m_content->deleteLater();
    // The row belongs to the old content. Left set, the pointer would lead a later refresh to a
    // deleted widget whenever build() makes no new row.
    m_jobRow = nullptr;
    build();
}

void PMCommentsSection::build()
{
    // All content hangs under this one widget, so a refresh can discard it in one step.
    m_content = new QWidget(this);
    auto *column = Box::column(m_content, 8);

    auto *header = new QHBoxLayout;
    header->addWidget(themedLabel(u"Tavorn"_s, 12, QFont::Medium, Theme::accent, m_content));
    if (m_shown.count) {
        QLabel *count = themedLabel(QString::number(*m_shown.count), 11, QFont::Normal, Theme::textFaint, m_content);
        count->setObjectName(u"commentCount"_s);
        header->addWidget(count);
    }
    header->addStretch(1);
    column->addLayout(header);

    if (m_shown.emptyLine) {
        QLabel *line = themedLabel(*m_shown.emptyLine, 12, QFont::Normal, Theme::textFaint, m_content);
        line->setObjectName(u"commentsLine"_s);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    for (const PMCommentsSectionModel::Comment &comment : m_shown.comments)
        column->addWidget(card(comment, m_content));

    const auto &job = m_state.ai().pmJob();
    // The job is read again from the state here, so it is checked before it is dereferenced.
    if (m_shown.showsJobRow && job) {
        m_jobRow = new PMJobRow(m_state, *job, {}, m_content);
        m_jobRow->offerRetry();
        column->addWidget(m_jobRow);
    } else {
        auto *review = new StyledButton(QuietButtonStyle(false), m_shown.reviewLabel, m_content);
        review->setObjectName(u"reviewPage"_s);
        review->setToolTip(u"Tavorn revisa la página como un PM senior y te deja comentarios"_s);
        review->setEnabled(m_shown.reviewEnabled);
        AppState &state = m_state;
        const QUuid pageID = m_pageID;
        // The handler belongs to the state and captures no part of the section, so a rebuild
        // during the click cannot pull anything from under it.
        connect(review, &QAbstractButton::clicked, &state,
                [&state, pageID] { PMCommentsSectionModel::review(state, pageID); });
        auto *row = new QHBoxLayout;
        row->addWidget(review);
        row->addStretch(1);
        column->addLayout(row);
    }
    m_layout->addWidget(m_content);
}

QWidget *PMCommentsSection::card(const PMCommentsSectionModel::Comment &comment, QWidget *parent)
{
    auto *face = new CommentFace(parent);
    face->setObjectName(u"pmComment"_s);
    auto *column = Box::column(face, 6, {10, 10, 10, 10});
    if (comment.quote) {
        auto *quote = new WrappedText(face);
        quote->setObjectName(u"commentQuote"_s);
        quote->setText(*comment.quote);
        quote->setColor(Theme::textFaint);
        quote->setMaximumLines(3);
        // The italic font is made anew inside the callback, so it is set again each time the
        // callback runs.
        followTheme(quote, [quote] {
            QFont font = Theme::font(12);
            font.setItalic(true);
            quote->setTextFont(font);
        });
        column->addWidget(quote);
    }
    QLabel *body = themedLabel(QString(), 12.5, QFont::Normal, Theme::text, face);
    body->setObjectName(u"commentBody"_s);
    // As written, markup shown as text, but its page links ("tavorn:S-1",
    // "tavorn://page/…") open their pages.
    WorkshopLook::showMarkdown(m_state, body, comment.comment.body);
    // These flags replace the label's defaults, so link access has to be named along with
    // selection or the page links would not react to clicks.
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                  | Qt::LinksAccessibleByMouse);
    // The height hint becomes the minimum, which keeps a tight layout from squeezing the text.
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    column->addWidget(body);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    AppState &state = m_state;
    // A copy for the handlers: the parameter refers into m_shown, which the next refresh replaces.
    const PMComment settled = comment.comment;
    // One pass for each button. The last value is what resolveComment receives: false for "Hecho",
    // true for "Ignorar".
    for (const auto &[text, help, dismissed] :
         {std::tuple{u"Hecho"_s, u"Ya lo has resuelto"_s, false}, std::tuple{u"Ignorar"_s, u"No aplica"_s, true}}) {
        auto *button = new StyledButton(QuietButtonStyle(false), text, face);
        button->setObjectName(dismissed ? u"ignoreComment"_s : u"commentDone"_s);
        button->setToolTip(help);
        connect(button, &QAbstractButton::clicked, &state, [&state, settled, dismissed = dismissed] {
            startStateTask(state, state.pm().resolveComment(settled, dismissed));
        });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    return face;
}

} // namespace tavorn
