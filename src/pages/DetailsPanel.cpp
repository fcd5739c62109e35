#include "pages/DetailsPanel.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "design/DesignPanelSection.h"
#include "editor/EditorWidgets.h"
#include "editor/MarkdownEditorController.h"
#include "editor/text/MarkdownTextEdit.h"
#include "pages/DetailsPanelModel.h"
#include "pages/ModuleRow.h"
#include "pages/PageSearch.h"
#include "pages/PhaseSection.h"
#include "pages/RelatedRow.h"
#include "pages/SpecTasksSection.h"
#include "pages/VersionRow.h"
#include "platform/DetachedTask.h"
#include "platform/RepeatingRefresh.h"
#include "pm/PMCommentsSection.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Confirm.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/Spinner.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using Block = DetailsPanelContent::Block;

// Text and other content sit 6 points inside the column; hover rows use
// those 6 points for their highlight.
constexpr int rowReach = 6;

QLabel *inset(QLabel *label)
{
    label->setContentsMargins(rowReach, 0, rowReach, 0);
    return label;
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    return inset(makeLabel(text, {12, Theme::textFaint, QFont::Medium}, parent));
}

// Wrapped plain text, inset as the rest of the column's text.
QWidget *wrapped(const QString &text, ColorPair color, double size, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = Box::column(box, Box::styleSpacing, {rowReach, 0, rowReach, 0});
    auto *label = new WrappedText(box);
    label->setText(text);
    label->setColor(color);
    followTheme(label, [label, size] { label->setTextFont(Theme::font(size)); });
    layout->addWidget(label);
    return box;
}

// Deletes what a layout holds: later, as a click inside it may be running.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clear(inner);
        }
        delete item;
    }
}

// Where two lists of rows differ: past their equal first rows and before
// their equal last rows, `removed` old rows stand where `inserted` new ones
// go.
struct ChangedRun
{
    qsizetype first = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
};

template <typename Row> ChangedRun changedRun(const QList<Row> &before, const QList<Row> &after)
{
    qsizetype first = 0;
    while (first < before.size() && first < after.size() && before[first] == after[first])
        ++first;
    qsizetype last = 0;
    while (last < before.size() - first && last < after.size() - first
           && before[before.size() - 1 - last] == after[after.size() - 1 - last])
        ++last;
    return {first, before.size() - first - last, after.size() - first - last};
}

// A titled block: the title, 4 points more space, then the rows.
// "S-7"; empty for a page without a number.
QString pageCode(const LocalPage &page)
{
    return page.number ? page.kind.prefix() + u'-' + QString::number(*page.number) : QString();
}

QWidget *section(const QString &title, QVBoxLayout *&rows, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = Box::column(block, 4);
    column->addWidget(sectionTitle(title, block));
    column->addSpacing(4);
    rows = Box::column(nullptr, 4);
    column->addLayout(rows);
    return block;
}

// The column inside the scroll area, which asks for its size hint at every
// change of its height. A layout's hint is its height at the width it would
// like, which is not the column's: every block would then measure its
// wrapped lines at that width too, and again at its own. The hint here is
// the height at the column's own width.
class Column final : public QWidget
{
public:
    using QWidget::QWidget;

    QSize sizeHint() const override
    {
        const QLayout *column = layout();
        QSize hint = column->sizeHint();
        if (column->hasHeightForWidth())
            hint.setHeight(column->totalHeightForWidth(width()));
        return hint;
    }
};

QWidget *propertyRow(AppState &state, const DetailsPanelContent::Property &property, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setMinimumHeight(28);
    auto *line = Box::row(row, 0, {rowReach, 0, rowReach, 0});
    auto *label = makeLabel(property.label, {13, Theme::textFaint}, row);
    label->setFixedWidth(92);
    line->addWidget(label);
    if (property.isAreaLink) {
        auto *link = new StyledButton(LinkButtonStyle(), QString(), row);
        link->setObjectName(u"value"_s);
        link->setToolTip(u"Ver el área "_s + property.value);
        link->setAccessibleName(property.value);
        auto *linkLabel = Box::row(link);
        auto *name = EditorWidgets::elidedLabel(Theme::text, 13, link);
        name->setFullText(property.value);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        linkLabel->addWidget(name);
        line->addWidget(link, 0);
        const QString area = property.value;
        QObject::connect(link, &StyledButton::clicked, row, [&state, area] {
            // Leaving the page deletes the editor and this panel.
            QTimer::singleShot(0, &state, [&state, area] { state.show(AppScreen::area(area)); });
        });
    } else {
        auto *value = new QWidget(row);
        auto *parts = Box::row(value, 6);
        if (property.status)
            parts->addWidget(new StatusIcon(*property.status, 12, value));
        auto *text = new ElidedLabel(property.value, value);
        text->setObjectName(u"value"_s);
        const Tint color = property.color;
        followTheme(text, [text, color] {
            text->setFont(Theme::font(13));
            QPalette palette = text->palette();
            palette.setColor(QPalette::WindowText, Theme::color(color));
            text->setPalette(palette);
        });
        if (property.monospaced) {
            followTheme(text, [text] {
                QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
                mono.setPixelSize(Theme::s(12));
                text->setFont(mono);
            });
        }
        parts->addWidget(text, 1);
        line->addWidget(value, 1);
        return row;
    }
    line->addStretch(1);
    return row;
}

} // namespace

DetailsPanel::DetailsPanel(AppState &state, MarkdownEditorController *controller, QWidget *parent)
    : QScrollArea(parent),
      m_state(state),
      m_controller(controller),
      m_model(new DetailsPanelModel(state, this)),
      m_redraw(this, [this] { redraw(); }),
      m_redrawModules(this, [this] { redrawModules(); })
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    build();
    connect(m_model, &DetailsPanelModel::changed, this, &DetailsPanel::followModel);
    // "Editada hace 25 segundos" moves on; the rows are drawn again only
    // when their words change.
    refreshEvery(this, state.clock(), std::chrono::seconds(30), [this] { m_redraw.post(); });
}

QWidget *DetailsPanel::addBlock(Block block, QWidget *widget)
{
    m_blocks.insert(int(block), widget);
    m_column->addWidget(widget);
    widget->hide();
    return widget;
}

void DetailsPanel::build()
{
    auto *content = new Column(this);
    content->setAutoFillBackground(false);
    // As wide as the column, whatever a row would like: rows cut or wrap.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A row that comes or goes (a save's "Sincronía") changes the column's
    // height: only the rows that move are painted again, not all of it.
    content->setAttribute(Qt::WA_StaticContents);
    followTheme(content, [content] { content->setFont(Theme::font(13)); });
    m_column = Box::column(content, 24, {18 - rowReach, 18, 18 - rowReach, 18});
    // The column is never lower than its rows: rows shown after the panel
    // last sized it (a page opened anew) grow it at once, and the scroll
    // area follows the resize, instead of the rows lying over each other.
    m_column->setSizeConstraint(QLayout::SetMinimumSize);

    // Phase, tasks and comments are made once the page is known.
    auto *phase = new QWidget(content);
    Box::column(phase, Box::styleSpacing, {rowReach, 0, rowReach, 0});
    addBlock(Block::phase, phase);
    auto *tasks = new QWidget(content);
    Box::column(tasks, Box::styleSpacing, {rowReach, 0, rowReach, 0});
    addBlock(Block::tasks, tasks);
    auto *comments = new QWidget(content);
    Box::column(comments, Box::styleSpacing, {rowReach, 0, rowReach, 0});
    addBlock(Block::comments, comments);

    QWidget *properties = addBlock(Block::properties, section(u"Propiedades"_s, m_propertyRows, content));
    m_propertyRows->setSpacing(0);
    // "Sincronía" comes and goes at the end: the rows above stay put, and
    // only the strip it takes or leaves is painted again.
    properties->setAttribute(Qt::WA_StaticContents);

    QWidget *modules = addBlock(Block::modules, section(u"Módulos"_s, m_moduleRows, content));
    m_moduleRows->setSpacing(0);
    auto *modulesColumn = static_cast<QVBoxLayout *>(modules->layout());
    modulesColumn->addSpacing(4);
    modulesColumn->addWidget(wrapped(DetailsPanelContent::modulesNote, Theme::textFaint, 11, modules));

    // The frames of the product's Figma files citing the page; the block
    // draws nothing without linked files.
    auto *design = new QWidget(content);
    Box::column(design);
    addBlock(Block::design, design);

    auto *relations = new QWidget(content);
    auto *relationsColumn = Box::column(relations, 4);
    auto *header = Box::row(nullptr, Box::styleSpacing, {0, 0, rowReach, 0});
    header->addWidget(sectionTitle(u"Relacionadas"_s, relations));
    header->addStretch(1);
    m_relate = new StyledButton(LinkButtonStyle(), QString(), relations);
    m_relate->setSymbol(u"plus"_s);
    m_relate->setSymbolSize(11);
    m_relate->setFixedSize(20, 20);
    m_relate->setToolTip(u"Relacionar con otra página"_s);
    m_relate->setAccessibleName(u"Relacionar con otra página"_s);
    EditorWidgets::tint(m_relate, Theme::textMuted);
    connect(m_relate, &StyledButton::clicked, this, [this] { m_model->setChoosingRelation(true); });
    header->addWidget(m_relate);
    relationsColumn->addLayout(header);
    relationsColumn->addSpacing(4);
    m_relationRows = Box::column(nullptr, 0);
    relationsColumn->addLayout(m_relationRows);
    addBlock(Block::relations, relations);

    addBlock(Block::backlinks, section(u"Mencionada en"_s, m_backlinkRows, content));
    m_backlinkRows->setSpacing(0);

    QWidget *versions = addBlock(Block::versions, section(u"Versiones"_s, m_versionRows, content));
    auto *versionsColumn = static_cast<QVBoxLayout *>(versions->layout());
    auto *spinner = new Spinner(16, versions);
    m_spinner = spinner;
    EditorWidgets::tint(spinner, Theme::textFaint);
    auto *spinnerRow = Box::row(nullptr, Box::styleSpacing, {rowReach, 0, rowReach, 0});
    spinnerRow->addWidget(spinner);
    spinnerRow->addStretch(1);
    versionsColumn->insertLayout(2, spinnerRow);
    m_versionsNote = inset(makeLabel(QString(), {12, Theme::textFaint}, versions));
    m_versionsNote->setWordWrap(true);
    versionsColumn->insertWidget(3, m_versionsNote);
    m_versionRows->setContentsMargins(rowReach, 0, rowReach, 0);
    m_versionRows->setSpacing(0);

    m_column->addStretch(1);
    setWidget(content);
    redrawVersions();
}

QWidget *DetailsPanel::block(Block block) const
{
    return m_blocks.value(int(block));
}

QWidget *DetailsPanel::versionsLine() const
{
    if (m_spinner->isVisibleTo(block(Block::versions)))
        return m_spinner;
    if (m_versionsNote->isVisibleTo(block(Block::versions)))
        return m_versionsNote;
    return nullptr;
}

void DetailsPanel::setPage(const LocalPage &page, const QString &content)
{
    const bool first = !m_page;
    m_page = page;
    m_text = content;
    if (first) {
        block(Block::comments)->layout()->addWidget(new PMCommentsSection(m_state, page.id, block(Block::comments)));
        m_design = new DesignPanelSection(m_state, pageCode(page), block(Block::design));
        block(Block::design)->layout()->addWidget(m_design);
    }
    m_design->setCode(pageCode(page));
    m_model->showPage(page);
    m_redraw.post();
    m_redrawModules.post();
}

void DetailsPanel::setContent(const QString &content)
{
    m_text = content;
    m_redrawModules.post();
}

void DetailsPanel::redraw()
{
    m_redraw.done();
    if (!m_page)
        return;
    const LocalPage &page = *m_page;
    m_content = DetailsPanelContent::of(m_state, page, m_state.clock().now(), m_backlinks);

    const bool spec = page.kind == PageKind::spec;
    if (spec && !m_phase) {
        m_phase = new PhaseSection(m_state, page.id, block(Block::phase));
        block(Block::phase)->layout()->addWidget(m_phase);
        m_tasks = new SpecTasksSection(m_state, page.id, block(Block::tasks));
        block(Block::tasks)->layout()->addWidget(m_tasks);
    }
    if (m_phase)
        m_phase->setStatus(page.status);
    for (auto it = m_blocks.cbegin(); it != m_blocks.cend(); ++it) {
        const bool listed = m_content.blocks.contains(Block(it.key()));
        // The comments slot and the design block show only with content.
        const QLayout *layout = it.value()->layout();
        const bool empty = layout == nullptr || layout->count() == 0
            || (it.key() == int(Block::design) && !DesignPanelSection::isPresent(m_state));
        it.value()->setVisible(listed && !empty);
    }
    if (m_drawn == m_content)
        return;
    const bool relationsChanged = !m_drawn || m_drawn->relationHint != m_content.relationHint
        || m_drawn->relationGroups != m_content.relationGroups;
    const bool backlinksChanged = !m_drawn || m_drawn->backlinks != m_content.backlinks;
    const QList<DetailsPanelContent::Property> drawnProperties
        = m_drawn ? m_drawn->properties : QList<DetailsPanelContent::Property>();
    m_drawn = m_content;
    updateProperties(drawnProperties);
    if (relationsChanged)
        fillRelations();
    if (backlinksChanged)
        fillBacklinks();
}

void DetailsPanel::updateProperties(const QList<DetailsPanelContent::Property> &drawn)
{
    // A save flips "Sincronía" and moves "Editada": only the rows between
    // the equal ones at the start and at the end are made again.
    const QList<DetailsPanelContent::Property> &wanted = m_content.properties;
    const ChangedRun run = changedRun(drawn, wanted);
    for (qsizetype i = 0; i < run.removed; ++i) {
        QWidget *row = m_propertyWidgets.takeAt(run.first);
        m_propertyRows->removeWidget(row);
        row->hide();
        keepSpareRow(drawn[run.first + i], row);
    }
    QList<QWidget *> made;
    for (qsizetype i = 0; i < run.inserted; ++i) {
        const qsizetype at = run.first + i;
        QWidget *row = takeSpareRow(wanted[at]);
        if (!row) {
            row = propertyRow(m_state, wanted[at], block(Block::properties));
            // Counted by the layouts before it shows, so that the column can
            // make room for it before it appears.
            QSizePolicy policy = row->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            row->setSizePolicy(policy);
        }
        m_propertyRows->insertWidget(int(at), row);
        m_propertyWidgets.insert(at, row);
        made.append(row);
    }
    if (run.removed != run.inserted)
        layOutFromColumn(block(Block::properties));
    for (QWidget *row : std::as_const(made))
        row->show();
}

void DetailsPanel::keepSpareRow(const DetailsPanelContent::Property &property, QWidget *row)
{
    // A save shows "Sincronía" and the push after it hides it again: the
    // row waits hidden for its return instead of being made anew each time.
    constexpr qsizetype kept = 2;
    m_spareRows.prepend({property, row});
    while (m_spareRows.size() > kept) {
        // Later, as a click inside it may be running.
        m_spareRows.takeLast().second->deleteLater();
    }
}

QWidget *DetailsPanel::takeSpareRow(const DetailsPanelContent::Property &property)
{
    for (qsizetype i = 0; i < m_spareRows.size(); ++i) {
        if (m_spareRows[i].first == property)
            return m_spareRows.takeAt(i).second;
    }
    return nullptr;
}

void DetailsPanel::layOutFromColumn(QWidget *changed)
{
    // Left to itself, a block whose height changes (a row shown or hidden)
    // first places its rows in its old height, then the column its blocks
    // in the column's old height, and both again once the scroll area gives
    // the column its new height: rows and blocks move and are painted
    // twice. Here the column is sized first, then the blocks in it, then,
    // as the new rows show, the block's rows, each once.
    changed->layout()->invalidate();
    changed->updateGeometry();
    QWidget *column = widget();
    const int height = column->heightForWidth(column->width());
    if (height > column->height())
        column->resize(column->width(), height);
    m_column->activate();
}

void DetailsPanel::fillRelations()
{
    clear(m_relationRows);
    QWidget *parent = block(Block::relations);
    if (m_content.relationHint)
        m_relationRows->addWidget(wrapped(*m_content.relationHint, Theme::textFaint, 13, parent));
    const QUuid pageID = m_page->id;
    for (const DetailsPanelContent::RelationGroup &group : std::as_const(m_content.relationGroups)) {
        m_relationRows->addSpacing(6);
        m_relationRows->addWidget(inset(makeLabel(group.title, LabelLook::caption(), parent)));
        for (const PageSummary &page : group.pages) {
            AppState &state = m_state;
            const QUuid otherID = page.id;
            m_relationRows->addWidget(new RelatedRow(
                state, page, [&state, pageID, otherID] { state.unrelate(pageID, otherID); }, parent));
        }
    }
}

void DetailsPanel::fillBacklinks()
{
    clear(m_backlinkRows);
    for (const PageSummary &page : std::as_const(m_content.backlinks))
        m_backlinkRows->addWidget(new RelatedRow(m_state, page, {}, block(Block::backlinks)));
}

void DetailsPanel::redrawModules()
{
    m_redrawModules.done();
    if (!m_page)
        return;
    m_modules = DetailsPanelContent::modulesFor(*m_page, m_text);
    if (m_drawnModules == m_modules)
        return;
    m_drawnModules = m_modules;
    clear(m_moduleRows);
    for (const DetailsPanelContent::Module &module : std::as_const(m_modules)) {
        QPointer<MarkdownEditorController> controller = m_controller;
        const PageModule inserted = module.module;
        m_moduleRows->addWidget(new ModuleRow(
            module.module, module.present,
            [controller, inserted] {
                if (controller)
                    controller->insert(inserted, false);
            },
            block(Block::modules)));
    }
}

void DetailsPanel::redrawVersions()
{
    const bool loading = m_model->loadingVersions();
    m_spinner->setVisible(loading);
    std::optional<QString> note;
    if (!loading) {
        if (m_model->versionsError())
            note = m_model->versionsError();
        else if (m_model->versions().isEmpty())
            note = DetailsPanelContent::noVersions;
    }
    m_versionsNote->setVisible(note.has_value());
    m_versionsNote->setText(note.value_or(QString()));
    clear(m_versionRows);
    for (const PageVersion &version : m_model->versions()) {
        m_versionRows->addWidget(new VersionRow(
            version, [this, version] { m_model->askToRestore(version); }, block(Block::versions)));
    }
}

void DetailsPanel::followModel()
{
    redrawVersions();
    if (m_model->choosingRelation())
        openPicker();
    else
        closePicker();
    if (m_model->toRestore() && !m_confirmation)
        askToRestore();
    else if (!m_model->toRestore() && m_confirmation)
        m_confirmation->close();
}

void DetailsPanel::openPicker()
{
    if (m_picker || !m_page)
        return;
    const QUuid pageID = m_page->id;
    QPointer<DetailsPanelModel> model = m_model;
    m_picker = new PageSearch(
        u"Relacionar con…"_s, DetailsPanelContent::pickerPages(m_state, pageID),
        [model](const PageSummary &page) {
            if (model)
                model->relate(page.id);
        },
        [model] {
            if (model)
                model->setChoosingRelation(false);
        });
    QDialog *sheet = makeSheet(window(), m_picker);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    // Closed any other way (Escape, the window's button): no longer choosing.
    connect(sheet, &QDialog::finished, m_model, [model] {
        if (model)
            model->setChoosingRelation(false);
    });
    sheet->open();
}

void DetailsPanel::closePicker()
{
    if (m_picker)
        dismissSheet(m_picker);
}

void DetailsPanel::askToRestore()
{
    const ConfirmBox asked
        = confirm(window(),
                  {{u"¿Volver a esta versión?"_s, u"Lo que hay ahora no se pierde: queda también en el historial."_s},
                   u"Restaurar"_s,
                   false});
    QMessageBox *box = asked.box;
    QPushButton *restore = asked.action;
    m_confirmation = box;
    box->setWindowModality(Qt::WindowModal);
    QPointer<DetailsPanelModel> model = m_model;
    AppState &state = m_state;
    // Dismissed in any other way: nothing waits for confirmation any more.
    connect(box, &QDialog::finished, m_model, [model, &state, box, restore] {
        if (!model)
            return;
        if (box->clickedButton() == restore)
            startStateTask(state, model->restore());
        else
            model->cancelRestore();
    });
    connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->open();
}

} // namespace tavorn
