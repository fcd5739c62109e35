/*
 * Shows the pages of one area, or those without one, under a header, filter chips and sections by
 * kind. rebuild() takes one AreaListModel and makes the header, the chips, the list and the empty
 * message from it, so their counts agree. A chip click changes m_filter and refreshes. The header
 * also offers the creation menu and, for a named area, a rename dialog whose result goes to
 * AppState.
 */
#include "pages/AreaListView.h"

#include "app/AppState.h"
#include "pages/AreaListModel.h"
#include "pages/ListEmpty.h"
#include "pages/ListHeader.h"
#include "pages/ListSectionHeader.h"
#include "pages/ListText.h"
#include "pages/PageListRow.h"
#include "pages/SectionedList.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/KindIcon.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The label of the "Nueva página" menu: its text on a primary rounded box.
class PrimaryPill final : public QWidget
{
public:
    explicit PrimaryPill(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        // The pill covers the button it sits in, so clicks must pass through it to reach that
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Ten pixels on each side of the text and one spare: a text of 80 gives 101 by 28.
    QSize sizeHint() const override { return QSize(QFontMetrics(font()).horizontalAdvance(m_text) + 20 + 1, 28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::primary));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setFont(font());
        painter.setPen(Theme::color(Theme::onPrimary));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

    // Hides QWidget::font(), so measuring and painting both use the theme's current font.
    QFont font() const { return Theme::font(12, QFont::DemiBold); }

private:
    QString m_text;
};

// One filter chip's capsule: the title and the count.
class ChipLabel final : public QWidget
{
public:
    ChipLabel(const AreaFilterChip &chip, QWidget *parent) : QWidget(parent), m_chip(chip)
    {
        // As with the pill, the button underneath has to receive the click.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(Theme::font(12, QFont::Medium));
        // A title of 40 and a count of 14 give 10 + 40 + 6 + 14 + 10 + 1 = 81.
        return QSize(10 + metrics.horizontalAdvance(m_chip.title) + 6
                         + metrics.horizontalAdvance(QString::number(m_chip.count)) + 10 + 1,
                     26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards keeps the outline from being clipped at the edges.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(m_chip.selected ? Theme::color(Theme::selected) : QColor(Qt::transparent));
        painter.setPen(QPen(Theme::color(m_chip.selected ? Theme::borderStrong : Theme::border), 1));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

        const QFont font = Theme::font(12, QFont::Medium);
        const QFontMetrics metrics(font);
        painter.setFont(font);
        painter.setPen(Theme::color(m_chip.selected ? Theme::textStrong : Theme::textMuted));
        QRect text = rect().adjusted(10, 0, -10, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_chip.title);
        // Moves only the left edge, past the title and the gap: with a title of 40 the count
        // starts at 56. The offsets must match sizeHint().
        text.setLeft(text.left() + metrics.horizontalAdvance(m_chip.title) + 6);
        painter.setPen(Theme::color(Theme::textFaint));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_chip.count));
    }

private:
    AreaFilterChip m_chip;
};

// The chip row's hairline along its bottom edge.
class ChipRow final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
    }
};

// The widget is made without a parent, so the caller has to hand it to an owner.
QWidget *iconAndTitle(const QString &symbol, const QString &title)
{
    auto *widget = new QWidget;
    auto *row = Box::row(widget, 10);
    row->addWidget(new SymbolView(symbol, 13, Theme::textMuted, widget));
    row->addWidget(ListHeader::titleText(title, widget));
    return widget;
}

} // namespace

AreaListView::AreaListView(AppState &state, std::optional<QString> area, QWidget *parent)
    : PageListScreen(state, parent), m_area(std::move(area)), m_menu(new QMenu(this))
{
    // The area and the menu are set before this first refresh because rebuild() uses both.
    refresh();
}

void AreaListView::setFilter(const std::optional<PageKind> &filter)
{
    if (filter == m_filter)
        return;
    // Stored before the refresh, since rebuild() reads the filter from here.
    m_filter = filter;
    refresh();
}

QList<StyledButton *> AreaListView::chips() const
{
    QList<StyledButton *> result;
    for (const QPointer<StyledButton> &chip : m_chips) {
        // The pointers turn null when their button is destroyed, so buttons of a replaced row are
        // skipped.
        if (chip)
            result.append(chip);
    }
    return result;
}

QWidget *AreaListView::headerActions()
{
    auto *actions = new QWidget;
    auto *row = Box::row(actions, 8);
    // Pages without an area have no name to change, so their header has no rename button.
    if (m_area) {
        auto *rename = new StyledButton(QuietButtonStyle(false), u"Renombrar"_s, actions);
        rename->setObjectName(u"rename"_s);
        rename->setToolTip(u"Cambiar el nombre del área en todas sus páginas"_s);
        connect(rename, &QAbstractButton::clicked, this, &AreaListView::startRenaming);
        row->addWidget(rename);
    }
    auto *menuButton = new StyledButton(LinkButtonStyle(), QString(), actions);
    menuButton->setObjectName(u"newPage"_s);
    // The button's own text is empty because the pill paints the words, so assistive technology
    // needs the name from here.
    menuButton->setAccessibleName(u"Nueva página"_s);
    menuButton->setToolTip(u"Crear una página en esta área: elige el tipo"_s);
    auto *menuRow = Box::row(menuButton);
    menuRow->addWidget(new PrimaryPill(u"Nueva página"_s, menuButton));
    // The menu is filled again on each click, so it shows the templates as they are now. popup()
    // returns at once and places the menu under the button's lower left corner.
    connect(menuButton, &QAbstractButton::clicked, this, [this, menuButton] {
        fillMenu();
        m_menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
    });
    row->addWidget(menuButton);
    return actions;
}

void AreaListView::fillMenu()
{
    // The menu owns its actions, so clearing it deletes them together with their connections.
    m_menu->clear();
    for (const AreaMenuItem &item : AreaListModel::menu(state())) {
        QAction *action = m_menu->addAction(KindIcon::icon(item.kind), item.title);
        if (item.pageTemplate) {
            // The template is copied into the handler because the list of items is gone by the
            // time the action is triggered.
            connect(action, &QAction::triggered, this,
                    [this, pageTemplate = *item.pageTemplate] { state().createPage(pageTemplate, std::nullopt); });
        } else {
            connect(action, &QAction::triggered, this, [this, kind = item.kind] { state().createPage(kind); });
        }
    }
}

QWidget *AreaListView::chipRow(const AreaListModel &model)
{
    // Forgets the buttons of the previous row without deleting them; they belong to their bar.
    m_chips.clear();
    // Null tells rebuild() that there is no chip row, as when the area has pages of a single kind.
    if (model.chips.isEmpty())
        return nullptr;
    auto *bar = new ChipRow;
    bar->setFixedHeight(44);
    auto *row = Box::row(bar, 6, {16, 0, 16, 0});
    for (const AreaFilterChip &chip : model.chips) {
        auto *button = new StyledButton(LinkButtonStyle(), QString(), bar);
        button->setAccessibleName(chip.title);
        button->setToolTip(chip.tooltip());
        // The selected chip is the checked one for assistive technology.
        button->setCheckable(true);
        button->setChecked(chip.selected);
        auto *label = Box::row(button);
        label->addWidget(new ChipLabel(chip, button));
        // The chip is captured by value because the model lives only as long as rebuild(). The
        // filter is read at the moment of the click, so the toggle works from the current one.
        connect(button, &QAbstractButton::clicked, this, [this, chip] { setFilter(chip.filterAfterClick(m_filter)); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_chips.append(button);
    }
    row->addStretch(1);
    return bar;
}

void AreaListView::rebuild()
{
    // All the parts below read this one snapshot, so they cannot disagree about the pages.
    const AreaListModel model = AreaListModel::of(state(), m_area, m_filter);
    setHeader(new ListHeader(model.count, iconAndTitle(model.symbol(), model.title()), headerActions()));
    setBar(chipRow(model));
    fillMenu();

    SectionedList *sections = list();
    // The old sections go first; otherwise each rebuild would add to them.
    sections->clear();
    for (const PageListSection &section : model.sections) {
        // The kind can be dereferenced because AreaListModel::of() sets it on every section it
        // makes.
        auto *heading = new ListSectionHeader(section.title, int(section.pages.size()), new KindIcon(*section.kind));
        QList<QWidget *> rows;
        for (const PageSummary &page : section.pages)
            rows.append(new PageListRow(state(), page, false));
        sections->addSection(heading, rows);
    }
    sections->finish();

    // This looks at the count of the whole area and not at the filtered sections, so a filter does
    // not bring up the empty message.
    if (model.count > 0)
        setEmpty(nullptr);
    else
        setEmpty(new ListEmpty(model.emptyTitle(), AreaListModel::emptyDetail(),
                               new SymbolView(u"square.grid.2x2"_s, 24, Theme::textFaint), nullptr));
}

void AreaListView::startRenaming()
{
    // Guards the rename on its own, apart from the header leaving the button out.
    if (!m_area)
        return;
    // Removes the dialog of an earlier call, so there is at most one. Deleting null does nothing.
    delete m_renameDialog;
    // The top-level window is the parent and the one blocked, so the dialog does not depend on
    // this view for its lifetime.
    auto *dialog = new QDialog(window());
    // Qt puts this deletion off until control returns to the event loop, so confirmRename() can
    // still read the field after the dialog is accepted.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(u"Renombrar área"_s);
    auto *column = Box::column(dialog, 10, {20, 20, 20, 16});
    auto *title = new QLabel(u"Renombrar área"_s, dialog);
    title->setFont(Theme::font(13, QFont::DemiBold));
    column->addWidget(title);
    column->addWidget(new QLabel(u"Cambia en todas sus páginas."_s, dialog));
    auto *field = new QLineEdit(*m_area, dialog);
    field->setPlaceholderText(u"Nombre"_s);
    // Typing replaces the old name at once, while the arrow keys still allow editing it.
    field->selectAll();
    column->addWidget(field);
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(u"Cancelar"_s, QDialogButtonBox::RejectRole);
    QPushButton *confirm = buttons->addButton(u"Renombrar"_s, QDialogButtonBox::AcceptRole);
    // Return in the field triggers this button.
    confirm->setDefault(true);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // This view is the receiver, so the connection ends with it and a dialog that outlives the
    // view calls nothing.
    connect(dialog, &QDialog::accepted, this, &AreaListView::confirmRename);
    m_renameDialog = dialog;
    m_renameField = field;
    // open() does not wait for an answer. The result comes through the accepted signal, which is
    // why the field is kept in a member.
    dialog->open();
}

void AreaListView::confirmRename()
{
    if (!m_area || !m_renameField)
        return;
    // Both names are copied to locals, because neither m_area nor the field may be relied on once
    // the calls below have run.
    const QString oldName = *m_area;
    const QString newName = m_renameField->text();
    if (m_renameDialog)
        m_renameDialog->close();
    // The state may switch the screen to the new name, which replaces this view.
    state().renameArea(oldName, newName);
}

} // namespace tavorn
