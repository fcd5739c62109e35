#include "tasks/BoardColumn.h"

#include "app/AppState.h"
#include "pages/ListText.h"
#include "platform/Text.h"
#include "tasks/BareField.h"
#include "tasks/BoardCard.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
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
    m_ideaButton = new StyledButton(HoverButtonStyle(), QString(), this);
    m_ideaButton->setObjectName(u"addIdea"_s);
    m_ideaButton->setFixedHeight(30);
    m_ideaButton->setToolTip(ideaToolTip);
    m_ideaButton->setAccessibleName(u"Apuntar una idea"_s);
    auto *label = new QHBoxLayout(m_ideaButton);
    label->setContentsMargins(8, 0, 8, 0);
    label->setSpacing(8);
    label->addWidget(new SymbolView(u"plus"_s, 11, Theme::textMuted, m_ideaButton));
    label->addWidget(new ListText(u"Apuntar una idea"_s, {.size = 12, .color = Theme::textMuted}, m_ideaButton));
    label->addStretch(1);
    connect(m_ideaButton, &StyledButton::clicked, this, [this] { setAdding(true); });
    into->addWidget(m_ideaButton);

    m_editor = new QWidget(this);
    m_editor->setObjectName(u"ideaEditor"_s);
    auto *editor = new QVBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(8);
    auto *box = new RoundedBox(Theme::raised, 1, Theme::primary, 0.5, 8, m_editor);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 10, 10, 10);
    m_field = new GrowingTextField(4, box);
    m_field->setObjectName(u"newIdeaTitle"_s);
    m_field->setPlaceholderText(u"¿Qué se te ha ocurrido?"_s);
    makeBareField(m_field, Theme::text);
    boxLayout->addWidget(m_field);
    editor->addWidget(box);

    auto *buttons = new QWidget(m_editor);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    m_save = new StyledButton(AccentButtonStyle(), u"Añadir"_s, buttons);
    m_save->setObjectName(u"saveIdea"_s);
    m_save->setEnabled(false);
    connect(m_save, &StyledButton::clicked, this, &BoardColumn::save);
    buttonRow->addWidget(m_save);
    auto *cancel = new StyledButton(LinkButtonStyle(), u"Cancelar"_s, buttons);
    cancel->setObjectName(u"cancelIdea"_s);
    colorButtonText(cancel, Theme::textMuted, 12);
    connect(cancel, &StyledButton::clicked, this, [this] { setAdding(false); });
    buttonRow->addWidget(cancel);
    buttonRow->addStretch(1);
    editor->addWidget(buttons);
    into->addWidget(m_editor);
    m_editor->hide();

    connect(m_field, &QPlainTextEdit::textChanged, this,
            [this] { m_save->setEnabled(!Text::trimWhitespace(m_field->text()).isEmpty()); });
    connect(m_field, &GrowingTextField::submitted, this, &BoardColumn::save);
    connect(m_field, &GrowingTextField::escapePressed, this, [this] { setAdding(false); });
}

void BoardColumn::setAdding(bool adding)
{
    if (!m_ideaButton)
        return;
    m_adding = adding;
    if (!adding)
        m_field->clear();
    m_ideaButton->setVisible(!adding);
    m_editor->setVisible(adding);
    if (adding)
        m_field->setFocus(Qt::OtherFocusReason);
}

void BoardColumn::save()
{
    if (!m_field)
        return;
    const QString title = m_field->text();
    m_field->clear();
    m_field->setFocus(Qt::OtherFocusReason);
    // The new spec may redraw the board, which keeps this column.
    state().createIdea(title, m_newIdeaArea);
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
