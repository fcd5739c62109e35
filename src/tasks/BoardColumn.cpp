#include "tasks/BoardColumn.h"

#include "app/AppState.h"
#include "pages/ListText.h"
#include "tasks/BoardCard.h"
#include "tasks/QuickAddField.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavorn {

namespace {

void colorButtonText(StyledButton *button, ColorPair color, double size)
{
    followTheme(button, [button, color, size] {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(color));
        button->setPalette(palette);
        button->setFont(Theme::font(size));
    });
}

} // namespace

BoardColumn::BoardColumn(AppState &state, PageStatus status, QList<PageSummary> pages, QHash<QString, int> pulls,
                         qreal width, std::optional<QString> newIdeaArea, std::function<void()> collapse,
                         QWidget *parent)
    : PhaseDropTarget(state, status, parent),
      m_newIdeaArea(std::move(newIdeaArea)),
      m_collapse(std::move(collapse)),
      m_grow(this, [this] { growIfNearEnd(); })
{
    setObjectName(u"boardColumn-"_s + status.rawValue());
    setColumnWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    column->addWidget(makeHeader());

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_cardsLayout = new QVBoxLayout(content);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(8);
    if (status == PageStatus::research)
        makeIdeaField(m_cardsLayout);
    m_cardsLayout->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { m_grow.post(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { m_grow.post(); });

    setPages(std::move(pages), std::move(pulls));
}

QWidget *BoardColumn::makeHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(u"columnHeader"_s);
    header->setFixedHeight(26);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(6, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new StatusIcon(status(), 13, header));
    row->addWidget(
        new ListText(status().label(), {.size = 13, .weight = QFont::DemiBold, .color = Theme::text}, header));
    m_count = new ListText(u"0"_s, {.size = 12, .color = Theme::textFaint}, header);
    m_count->setObjectName(u"columnCount"_s);
    row->addWidget(m_count);
    row->addStretch(1);
    if (m_collapse) {
        m_fold = new StyledButton(HoverButtonStyle(), QString(), header);
        m_fold->setObjectName(u"foldColumn"_s);
        m_fold->setSymbol(u"arrow.right.and.line.vertical.and.arrow.left"_s);
        m_fold->setSymbolSize(10);
        m_fold->setFixedSize(22, 22);
        m_fold->setToolTip(foldToolTip);
        m_fold->setAccessibleName(foldToolTip);
        colorButtonText(m_fold, Theme::textFaint, 10);
        // The board replaces this column when it folds: run the action once
        // the click has been handled.
        connect(m_fold, &StyledButton::clicked, this,
                [this] { QMetaObject::invokeMethod(this, m_collapse, Qt::QueuedConnection); });
        row->addWidget(m_fold);
    }
    return header;
}

void BoardColumn::makeIdeaField(QVBoxLayout *into)
{
    m_quickAdd = new QuickAddField({.noun = u"Idea"_s,
                                    .label = u"Apuntar una idea"_s,
                                    .toolTip = ideaToolTip,
                                    .accessibleName = u"Apuntar una idea"_s,
                                    .placeholder = u"¿Qué se te ha ocurrido?"_s,
                                    .saveToolTip = QString(),
                                    .cancelToolTip = QString()},
                                   this);
    // The new spec may redraw the board, which keeps this column.
    connect(m_quickAdd, &QuickAddField::submitted, this,
            [this](const QString &title) { state().createIdea(title, m_newIdeaArea); });
    into->addWidget(m_quickAdd);
}

void BoardColumn::setAdding(bool adding)
{
    if (m_quickAdd)
        m_quickAdd->setAdding(adding);
}

void BoardColumn::save()
{
    if (m_quickAdd)
        m_quickAdd->save();
}

void BoardColumn::setColumnWidth(qreal width)
{
    setFixedWidth(int(std::lround(width)));
}

BoardCardModel BoardColumn::cardModel(const PageSummary &page) const
{
    std::optional<int> pull;
    if (const auto code = page.code()) {
        const auto found = m_pulls.constFind(code->toUpper());
        if (found != m_pulls.constEnd())
            pull = *found;
    }
    return BoardCardModel::of(state(), page, pull, &m_counts);
}

void BoardColumn::setPages(QList<PageSummary> pages, QHash<QString, int> pulls)
{
    m_pages = std::move(pages);
    m_pulls = std::move(pulls);
    m_made = std::min(m_pages.size(), std::max(m_made, batchSize));
    makeCards();
    m_count->setText(QString::number(m_pages.size()));
}

void BoardColumn::makeCards()
{
    QHash<QUuid, BoardCard *> byID;
    QList<BoardCard *> ordered;
    ordered.reserve(m_made);
    for (qsizetype i = 0; i < m_made; ++i) {
        const BoardCardModel model = cardModel(m_pages[i]);
        BoardCard *card = m_byID.take(model.page.id);
        if (!card)
            card = takeSpare(model.page.id);
        if (card)
            card->setModel(model);
        else
            card = new BoardCard(state(), model, m_cardsLayout->parentWidget());
        byID.insert(model.page.id, card);
        ordered.append(card);
    }
    // Cards no longer shown are kept hidden, so that widening a search back
    // shows them again without making them anew (and a drag or menu that
    // moved one may still be running).
    for (BoardCard *gone : std::as_const(m_byID)) {
        m_cardsLayout->removeWidget(gone);
        gone->hide();
        m_spare.append(gone);
    }
    while (m_spare.size() > spareLimit)
        m_spare.takeFirst()->deleteLater();
    m_byID = byID;
    placeCards(ordered);
}

BoardCard *BoardColumn::takeSpare(const QUuid &pageID)
{
    for (qsizetype i = 0; i < m_spare.size(); ++i) {
        if (m_spare[i]->pageID() == pageID)
            return m_spare.takeAt(i);
    }
    return nullptr;
}

void BoardColumn::placeCards(const QList<BoardCard *> &ordered)
{
    // The cards already in the layout, in its order: those that match the
    // new order from the top stay where they are, the rest go in after them.
    QList<BoardCard *> placed;
    for (BoardCard *card : std::as_const(m_order)) {
        if (m_byID.value(card->pageID()) == card)
            placed.append(card);
    }
    qsizetype first = 0;
    while (first < placed.size() && first < ordered.size() && placed[first] == ordered[first])
        ++first;
    for (qsizetype i = first; i < placed.size(); ++i)
        m_cardsLayout->removeWidget(placed[i]);
    for (qsizetype i = first; i < ordered.size(); ++i) {
        m_cardsLayout->insertWidget(int(i), ordered[i]);
        ordered[i]->show();
    }
    m_order = ordered;
}

void BoardColumn::growIfNearEnd()
{
    m_grow.done();
    if (m_made >= m_pages.size())
        return;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->maximum() - bar->value() > m_scroll->viewport()->height())
        return;
    m_made = std::min(m_pages.size(), m_made + batchSize);
    makeCards();
}

void BoardColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), isTargeted());
}

void BoardColumn::resizeEvent(QResizeEvent *event)
{
    PhaseDropTarget::resizeEvent(event);
    m_grow.post();
}

} // namespace tavorn
