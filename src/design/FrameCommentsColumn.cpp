/*
 * Shows the comment threads of a frame under a header with the resolved switch, and a composer
 * below them. The model holds the state: the switch, the clicks and the reply buttons call it, and
 * its changed signal brings redraw, which rebuilds the thread views only when what they show
 * differs from what they were built from. A change of highlight also scrolls the list to that
 * thread, one turn of the event loop later.
 */
#include "design/FrameCommentsColumn.h"

#include "app/AppState.h"
#include "design/FrameComposer.h"
#include "design/FrameDetailModel.h"
#include "design/ThreadView.h"
#include "platform/Clock.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

FrameCommentsColumn::FrameCommentsColumn(AppState &state, FrameDetailModel &model, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(model)
{
    setObjectName(u"comments"_s);
    setFixedWidth(width);
    // The left margin of 1 keeps the children off the line that paintEvent draws there.
    auto *column = Box::column(this, 0, {1, 0, 0, 0});

    auto *header = Box::row(nullptr, Box::styleSpacing, {16, 16, 16, 16});
    header->addWidget(themedLabel(u"Comentarios"_s, 13, QFont::DemiBold, Theme::textStrong, this));
    header->addStretch(1);
    m_resolved = new QCheckBox(u"Resueltos"_s, this);
    m_resolved->setObjectName(u"showResolved"_s);
    m_resolved->setToolTip(plainToolTip(u"Mostrar también los comentarios resueltos en Figma"_s));
    m_resolved->setFocusPolicy(Qt::NoFocus);
    QCheckBox *resolved = m_resolved;
    followTheme(resolved, [resolved] { resolved->setFont(Theme::font(11)); });
    header->addWidget(m_resolved);
    column->addLayout(header);

    m_list = new QScrollArea(this);
    m_list->setObjectName(u"threads"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_listContent = new QWidget;
    m_listContent->setAutoFillBackground(false);
    m_listColumn = Box::column(m_listContent, 14, {16, 0, 16, 16});
    m_empty = themedLabel({}, 12, QFont::Normal, Theme::textFaint, m_listContent);
    m_empty->setObjectName(u"empty"_s);
    m_empty->setWordWrap(true);
    m_listColumn->addWidget(m_empty);
    // The stretch stays last: threads are inserted between the empty text and it, so a short list
    // stays at the top.
    m_listColumn->addStretch(1);
    m_list->setWidget(m_listContent);
    column->addWidget(m_list, 1);

    m_composer = new FrameComposer(model, this);
    column->addWidget(m_composer);

    // The animation writes the bar's value property directly, so scrolling needs no code for each
    // step.
    m_scroll.setTargetObject(m_list->verticalScrollBar());
    m_scroll.setPropertyName("value");
    m_scroll.setDuration(250);
    m_scroll.setEasingCurve(QEasingCurve::InOutCubic);

    connect(m_resolved, &QCheckBox::toggled, this, [this](bool on) { m_model.setShowResolved(on); });
    connect(&model, &FrameDetailModel::changed, this, &FrameCommentsColumn::redraw);
    // After the list has laid out the new highlight.
    connect(&model, &FrameDetailModel::highlightedChanged, this,
            [this] { QTimer::singleShot(0, this, &FrameCommentsColumn::centreHighlighted); });
    redraw();
}

void FrameCommentsColumn::redraw()
{
    const FrameCommentsModel comments = m_model.comments();
    m_resolved->setVisible(comments.showsResolvedToggle);
    // This emits toggled only if the state really changes, so setting it from the model does not
    // go round in a circle.
    m_resolved->setChecked(m_model.showResolved());
    m_empty->setText(comments.emptyText.value_or(QString()));
    m_empty->setVisible(comments.emptyText.has_value());
    // Rebuilding deletes every view and with it any text selected in one, so it is skipped while
    // threads, numbers and highlight are the same. The composer is redrawn in any case.
    if (comments.listed != m_builtFrom || comments.numbers != m_builtNumbers
        || m_model.highlighted() != m_builtHighlight)
        rebuildThreads(comments);
    m_composer->redraw();
}

// Deleted views leave the layout by themselves, so the empty text is again at index 0 and the
// first thread goes in at 1. The time is read once, so all threads are built against the same
// moment.
void FrameCommentsColumn::rebuildThreads(const FrameCommentsModel &comments)
{
    qDeleteAll(m_threads);
    m_threads.clear();
    const QDateTime now = m_state.clock().now();
    int row = 1; // after the empty text
    for (const DesignState::Thread &thread : comments.listed) {
        auto *view = new ThreadView(thread.comment, thread.replies, comments.number(thread.comment.id),
                                    m_model.highlighted() == thread.comment.id, now, m_listContent);
        view->setObjectName(u"thread-"_s + thread.comment.id);
        view->installEventFilter(this);
        // A comment's text can be selected, so it takes the press itself: a
        // click on it selects the thread all the same.
        for (QLabel *text : view->findChildren<QLabel *>()) {
            if (text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse))
                text->installEventFilter(this);
        }
        // A copy, because the button may be pressed long after the list passed in here is gone.
        const FigmaComment root = thread.comment;
        connect(view, &ThreadView::replyRequested, this, [this, root] { m_model.reply(root); });
        m_listColumn->insertWidget(row++, view);
        m_threads.insert(thread.comment.id, view);
    }
    // These three are what redraw compares with, so they have to be set together after each build.
    m_builtFrom = comments.listed;
    m_builtNumbers = comments.numbers;
    m_builtHighlight = m_model.highlighted();
}

// Does nothing without a highlight or when its thread is not in the list, such as one removed
// before the delayed call ran.
void FrameCommentsColumn::centreHighlighted()
{
    const std::optional<QString> &id = m_model.highlighted();
    ThreadView *view = id ? m_threads.value(*id) : nullptr;
    if (!view)
        return;
    // Forces a pending layout now; positions read before it could be those of the old list.
    m_listContent->layout()->activate();
    // Puts the middle of the thread at the middle of the view: at y 600 and 100 high in a view of
    // 400, the target is 600 + 50 - 200 = 450. Near the ends of the list the clamp below keeps it
    // within the bar's range.
    const int target = view->y() + view->height() / 2 - m_list->viewport()->height() / 2;
    QScrollBar *bar = m_list->verticalScrollBar();
    m_scroll.stop();
    m_scroll.setStartValue(bar->value());
    m_scroll.setEndValue(std::clamp(target, bar->minimum(), bar->maximum()));
    m_scroll.start();
}

// The press may come from a label inside a thread, so the parents are climbed up to the
// ThreadView, which is then looked up for its id. The event is passed on afterwards, so that
// selecting text still works.
bool FrameCommentsColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QObject *thread = watched;
        while (thread && !qobject_cast<const ThreadView *>(thread))
            thread = thread->parent();
        for (auto it = m_threads.cbegin(); it != m_threads.cend(); ++it) {
            if (it.value() == thread) {
                // The click may rebuild the list: the id is copied first.
                const QString id = it.key();
                // Delayed until the press has been delivered, since a rebuild would delete the
                // very widget that is handling it.
                QTimer::singleShot(0, this, [this, id] { m_model.select(id); });
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrameCommentsColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, 1, height()), Theme::color(Theme::border));
}

} // namespace tavorn
