/*
 * Lists the files a workshop has changed and shows the diff of the selected one. reloadChanges
 * fetches the list, selects the first file if none is selected yet, redraws through showChanges
 * and then awaits loadDiff; a click on a row goes through select to the same two. Both fetches are
 * coroutines that can overlap or outlive the pane, so each takes a number from its counter and
 * drops its answer when the pane is gone or a newer fetch has begun.
 */
#include "workshop/WorkshopChangesPane.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/PointingHand.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"
#include "workshop/WorkshopDiffLines.h"
#include "workshop/WorkshopDiffView.h"
#include "workshop/WorkshopLook.h"
#include "workshop/WorkshopState.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// One changed file: its path cut at the head, "+added" and "−removed", on
// the selected fill when it is the one shown. The whole row takes clicks.
class ChangeRow final : public QAbstractButton
{
public:
    ChangeRow(const WorkshopChange &change, bool selected, QWidget *parent)
        : QAbstractButton(parent), m_change(change), m_selected(selected)
    {
        setObjectName(u"changeRow"_s);
        setToolTip(plainToolTip(WorkshopDiffLines::rowHelp(change.file)));
        setFocusPolicy(Qt::NoFocus);
        pointingHand(this, true);
        followTheme(this, [this] {
            setFont(WorkshopLook::mono(11.5));
            // The font sets the row's height, so the layout has to ask for it again; a repaint
            // alone would not do.
            updateGeometry();
            update();
        });
    }

    const WorkshopChange &change() const { return m_change; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }

    // The 10 added to the font's height is the 5 pixels paintEvent leaves above and below the
    // text.
    QSize sizeHint() const override { return {200, fontMetrics().height() + 10}; }
    QSize minimumSizeHint() const override { return {60, fontMetrics().height() + 10}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(path, Theme::color(Theme::selected));
        }
        const QRect inner = rect().adjusted(8, 5, -8, -5);
        const QString added = u"+%1"_s.arg(m_change.added);
        const QString removed = u"−%1"_s.arg(m_change.removed);
        const QFontMetrics metrics = fontMetrics();
        const int removedWidth = metrics.horizontalAdvance(removed);
        const int addedWidth = metrics.horizontalAdvance(added);
        // The row is filled from the right, so that the path gets what the counts leave. In a row
        // 200 wide, inner ends at 191; with counts 20 and 25 wide, the removed one starts at 171,
        // the added one runs from 138 to 163, and the path ends at 130.
        QRect right = inner;
        right.setLeft(inner.right() - removedWidth);
        painter.setPen(Theme::color(Theme::red));
        painter.drawText(right, Qt::AlignVCenter | Qt::AlignRight, removed);
        right.setLeft(right.left() - 8 - addedWidth);
        right.setRight(right.left() + addedWidth);
        painter.setPen(Theme::color(Theme::green));
        painter.drawText(right, Qt::AlignVCenter | Qt::AlignLeft, added);
        QRect path = inner;
        path.setRight(right.left() - 8);
        painter.setPen(Theme::color(Theme::textBody));
        painter.drawText(path, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(m_change.file, Qt::ElideLeft, path.width()));
    }

private:
    WorkshopChange m_change;
    bool m_selected;
};

} // namespace

WorkshopChangesPane::WorkshopChangesPane(AppState &state, const QUuid &specID, QWidget *parent)
    : QWidget(parent), m_state(state), m_specID(specID)
{
    setObjectName(u"changesPane"_s);
    auto *column = Box::column(this, 0);

    m_header = themedLabel(WorkshopDiffLines::header(0), 11, QFont::DemiBold, Theme::textFaint, this);
    m_header->setObjectName(u"changesHeader"_s);
    m_header->setContentsMargins(14, 14, 14, 6);
    column->addWidget(m_header);
    m_empty = themedLabel(u"Aún no ha cambiado nada."_s, 13, QFont::Normal, Theme::textFaint, this);
    m_empty->setObjectName(u"noChanges"_s);
    m_empty->setContentsMargins(14, 0, 14, 0);
    column->addWidget(m_empty);
    m_rows = Box::column(nullptr, 0, {6, 0, 6, 0});
    column->addLayout(m_rows);

    m_diffBox = new QWidget(this);
    auto *boxMargin = Box::column(m_diffBox, Box::styleSpacing, {14, 14, 14, 14});
    auto *box = new RoundedBox(Theme::window, 1, Theme::border, 1, 8, m_diffBox);
    auto *boxLayout = Box::column(box, Box::styleSpacing, {1, 1, 1, 1});
    m_diff = new WorkshopDiffView(box);
    boxLayout->addWidget(m_diff);
    boxMargin->addWidget(box);
    column->addWidget(m_diffBox, 1);
    // Takes the stretch in the diff's place while no file is selected, which keeps the footer at
    // the bottom. showChanges shows exactly one of the two.
    m_spacer = new QWidget(this);
    column->addWidget(m_spacer, 1);

    auto *footer = Box::row(nullptr, 8, {14, 14, 14, 14});
    // In a narrow window the reminder wraps beside the button.
    footer->addWidget(themedText(u"Nada se sube sin tu clic"_s, 12, QFont::Normal, Theme::textFaint, this), 0,
                      Qt::AlignVCenter);
    footer->addStretch(1);
    auto *open = new StyledButton(QuietButtonStyle(false), u"Abrir la carpeta"_s, this);
    open->setObjectName(u"openFolder"_s);
    open->setToolTip(u"Abre la copia aparte para revisarla con tu editor"_s);
    connect(open, &StyledButton::clicked, this, [this] {
        // Looked up at each click, so that nothing opens when the state has no such workshop.
        if (const std::optional<Workshop> workshop = m_state.workshop().workshop(m_specID))
            m_state.openURL(workshop->folderURL());
    });
    footer->addWidget(open);
    column->addLayout(footer);
    showChanges();
}

QCoro::Task<void> WorkshopChangesPane::reloadChanges()
{
    QPointer self(this);
    // Two reloads can overlap: if the second starts before the first is answered, m_reloads is 2
    // and the first, holding 1, drops its answer however late it comes.
    const quint64 reload = ++m_reloads;
    const QList<WorkshopChange> changes = co_await m_state.workshop().workshopChanges(m_specID);
    // self is tested first, since m_reloads is gone along with the pane.
    if (!self || reload != m_reloads)
        co_return;
    m_changes = changes;
    // A selection already made is kept, even if its file is no longer in the list.
    if (!m_selectedFile && !m_changes.isEmpty())
        m_selectedFile = m_changes.first().file;
    showChanges();
    Q_EMIT changesShown();
    // A slot of changesShown may have deleted the pane, so it is tested again before its members
    // are read.
    if (self && m_selectedFile)
        co_await loadDiff(*m_selectedFile);
}

void WorkshopChangesPane::select(const QString &file)
{
    m_selectedFile = file;
    // The row is marked at once; the box keeps the earlier diff until the new one has been read.
    showChanges();
    startDetached(this, loadDiff(file), logFailure(u"leer un cambio del taller"_s));
}

// The file is taken by value: the name has to live as long as the coroutine, whereas
// m_selectedFile may change while it waits.
QCoro::Task<void> WorkshopChangesPane::loadDiff(QString file)
{
    QPointer self(this);
    const quint64 load = ++m_diffLoads;
    const QString diff = co_await m_state.workshop().workshopDiff(m_specID, file);
    if (!self || load != m_diffLoads)
        co_return;
    m_diff->setDiff(diff);
    Q_EMIT diffShown();
}

void WorkshopChangesPane::showChanges()
{
    m_header->setText(WorkshopDiffLines::header(m_changes.size()));
    m_empty->setVisible(m_changes.isEmpty());
    QList<ChangeRow *> rows;
    for (int i = 0; i < m_rows->count(); ++i)
        rows.append(static_cast<ChangeRow *>(m_rows->itemAt(i)->widget()));
    // Rows are compared by path and counts, in order, so a reload that finds the same changes, or
    // a mere selection, keeps the widgets and only repaints them.
    const bool same = std::ranges::equal(rows, m_changes, {}, &ChangeRow::change);
    if (!same) {
        // A row may be the one whose click got here: it goes once that ends.
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            // Deletion is deferred, so the row is hidden now or it would still be seen until then.
            // The layout gave up the item with takeAt, so that is deleted here.
            item->widget()->hide();
            item->widget()->deleteLater();
            delete item;
        }
        for (const WorkshopChange &change : std::as_const(m_changes)) {
            auto *row = new ChangeRow(change, false, this);
            // The path is copied into the slot, so it does not depend on m_changes, which the next
            // reload replaces.
            connect(row, &QAbstractButton::clicked, this, [this, file = change.file] { select(file); });
            m_rows->addWidget(row);
        }
    }
    for (int i = 0; i < m_rows->count(); ++i) {
        auto *row = static_cast<ChangeRow *>(m_rows->itemAt(i)->widget());
        row->setSelected(row->change().file == m_selectedFile);
    }
    m_diffBox->setVisible(m_selectedFile.has_value());
    m_spacer->setVisible(!m_selectedFile);
}

} // namespace tavorn
