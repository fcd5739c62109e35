/*
 * Builds the button and the popover from which an idea, a page of a given kind or a page from a
 * template is created. NewPageMenuModel::of reads the state into a plain list of options,
 * buildPopover turns that list into widgets, and the click handlers close the popover before
 * asking AppState for the page. The popover object is made on the first opening and then kept and
 * refilled. Deleting a template takes a separate path: a window-modal confirmation holds the
 * candidate in m_toDelete, and the deletion task starts only from its action button.
 */
#include "ui/window/NewPageMenu.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "pages/PageTemplates.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Confirm.h"
#include "ui/style/KindIcon.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/Popover.h"
#include "ui/style/RowButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/window/MainWindowAlerts.h"
#include "ui/window/TemplateRow.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// One line, cut with "…" when it does not fit.
class OneLineLabel final : public QLabel
{
public:
    OneLineLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
    {
        setTextFormat(Qt::PlainText);
        // The Ignored width policy lets the layout make the label narrower than its text; with a
        // policy that respects the size hint, the text would push the popover's row wider instead
        // of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        // A new font changes how much text fits although the width stays the same, so no resize
        // event can be relied on to cut it again.
        if (event->type() == QEvent::FontChange)
            setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    // The uncut text. The label's own text is overwritten with the cut version, so a widened label
    // can get its words back only from here.
    QString m_full;
};

QString optionTooltip(const NewPageOption &option)
{
    // An option titled "Spec" with a kind gives "Crear una página de tipo Spec"; the option
    // without a kind gives "Crear una idea", whatever its title.
    return u"Crear "_s + (option.kind ? u"una página de tipo "_s + option.title : u"una idea"_s);
}

AlertText templateDeleteText(const QString &name)
{
    return {u"¿Borrar la plantilla «%1»?"_s.arg(name),
            u"Desaparece en todos tus productos. Las páginas creadas con ella no cambian."_s};
}

} // namespace

NewPageMenuModel NewPageMenuModel::of(const AppState &state)
{
    NewPageMenuModel model;
    NewPageOption idea;
    idea.title = u"Idea"_s;
    idea.detail = u"Apúntala rápido; luego pasa a spec"_s;
    // The idea leaves its kind empty but takes its templates from the spec kind. The flag, true
    // here and false in the loop below, is all that tells its query from that of the spec option.
    idea.templates = state.pageTemplates().templates(PageKind::spec, true);
    idea.tooltip = optionTooltip(idea);
    model.options << idea;
    for (const PageKind kind : PageKind::allCases()) {
        NewPageOption option;
        option.title = kind.label();
        option.detail = kind.purpose();
        option.kind = kind;
        option.templates = state.pageTemplates().templates(kind, false);
        option.tooltip = optionTooltip(option);
        model.options << option;
    }
    model.showsHint = state.pageTemplates().templates().isEmpty();
    return model;
}

QString newPageButtonTooltip(PageKind lastKind)
{
    // NativeText spells the shortcut as the platform does: "Ctrl+N" on Windows and Linux, "⌘N" on
    // macOS.
    const QString keys = QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText);
    return u"Nueva página: elige el tipo (%1 crea una %2)"_s.arg(keys, lastKind.label().toLower());
}

NewPageMenu::NewPageMenu(AppState &state, std::optional<QUuid> parentID, QWidget *parent)
    : QWidget(parent), m_state(state), m_parentID(parentID), m_button(new StyledButton(LinkButtonStyle(), {}, this))
{
    auto *layout = Box::row(this);
    layout->addWidget(m_button);
    // The button fills this widget, so a fixed size set on the menu by its owner is also the size
    // of the clickable area.
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_button->setSymbol(u"square.and.pencil"_s);
    m_button->setSymbolSize(13);
    m_button->setAccessibleName(u"Nueva página"_s);
    followTheme(m_button, [this] {
        QPalette palette = m_button->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::text));
        m_button->setPalette(palette);
    });
    auto tooltip = [this] { m_button->setToolTip(newPageButtonTooltip(m_state.lastKind())); };
    tooltip();
    connect(&state, &AppState::lastKindChanged, this, tooltip);
    connect(m_button, &QAbstractButton::clicked, this, [this] { setOpen(!isOpen()); });
    // A closed popover needs no work here, because setOpen refills it before showing it. An open
    // one is refilled in place and resized, as the number of rows may have changed.
    connect(&state, &AppState::storeTemplatesChanged, this, [this] {
        if (!isOpen())
            return;
        buildPopover();
        m_popover->adjustSize();
    });
}

NewPageMenu::~NewPageMenu()
{
    // Both are QPointers: one whose object is already destroyed reads as null, and deleting null
    // does nothing.
    delete m_popover;
    delete m_confirmation;
}

bool NewPageMenu::isOpen() const
{
    // The pointer alone is not enough, since a popover that was closed can still exist, hidden,
    // for the next opening.
    return m_popover && m_popover->isVisible();
}

void NewPageMenu::setOpen(bool open)
{
    // Besides skipping needless work, this guarantees that m_popover is not null when closing:
    // past this point, a false argument means isOpen() was true.
    if (open == isOpen())
        return;
    if (!open) {
        m_popover->close();
        return;
    }
    buildPopover();
    m_popover->present(m_button, Popover::Edge::bottom);
}

void NewPageMenu::buildPopover()
{
    // Filled from the state on every opening, and again when the templates
    // change while it is open.
    if (!m_popover)
        m_popover = new Popover(290, 8, 2, this);
    QVBoxLayout *column = m_popover->column();
    // takeAt gives up the layout item but does not delete the widget it holds, so both are
    // deleted. Add only widgets directly to this column: those inside a nested layout would be
    // left behind.
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }

    auto *heading
        = makeLabel(u"Nueva página"_s, LabelLook(11, Theme::textFaint, QFont::Medium).passingMouse(), m_popover);
    heading->setFixedHeight(22);
    heading->setContentsMargins(8, 0, 8, 0);
    column->addWidget(heading);

    const NewPageMenuModel model = NewPageMenuModel::of(m_state);
    for (const NewPageOption &entry : model.options) {
        column->addWidget(option(entry, m_popover));
        addTemplateRows(entry.templates, m_popover);
    }
    if (model.showsHint) {
        auto *hint = makeLabel(u"Tus plantillas saldrán aquí: «Más › Guardar como plantilla» en cualquier página."_s,
                               LabelLook::caption().passingMouse(), m_popover);
        hint->setWordWrap(true);
        hint->setContentsMargins(8, 6, 8, 0);
        column->addWidget(hint);
    }
}

QWidget *NewPageMenu::option(const NewPageOption &entry, QWidget *parent)
{
    auto *button = new StyledButton(RowButtonStyle(false, 40), {}, parent);
    button->setToolTip(entry.tooltip);
    button->setAccessibleName(entry.title);
    auto *row = Box::row(button, 10, {8, 0, 8, 0});

    QWidget *icon = entry.kind ? static_cast<QWidget *>(new KindIcon(*entry.kind, 15, button))
                               : new SymbolView(u"lightbulb"_s, 12, Theme::accent, button);
    // Mouse events pass through the icon to the button underneath, so a click on it counts as a
    // click on the row. The frame and the labels are set up the same way.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *iconFrame = new QWidget(button);
    iconFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The two icon types are made at sizes 15 and 12; the common 18-wide frame makes the titles
    // start at the same x.
    iconFrame->setFixedWidth(18);
    auto *iconLayout = Box::row(iconFrame);
    iconLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(iconFrame);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(makeLabel(entry.title, LabelLook(13, Theme::text, QFont::Medium).passingMouse(), button));
    auto *detail = new OneLineLabel(entry.detail, button);
    detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    followTheme(detail, [detail] {
        detail->setFont(Theme::font(11));
        QPalette palette = detail->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textFaint));
        detail->setPalette(palette);
    });
    texts->addWidget(detail);
    row->addLayout(texts, 1);

    // Copied because the entry belongs to a model that is local to buildPopover and is gone by the
    // time of the click.
    const std::optional<PageKind> kind = entry.kind;
    connect(button, &QAbstractButton::clicked, this, [this, kind] {
        setOpen(false);
        if (kind)
            m_state.createPage(*kind, m_parentID, std::nullopt, QString());
        else
            m_state.createPage(PageKind::spec, m_parentID, PageStatus::research, QString());
    });
    return button;
}

void NewPageMenu::addTemplateRows(const QList<PageTemplate> &templates, QWidget *parent)
{
    for (const PageTemplate &pageTemplate : templates) {
        // Both callbacks hold their own copy of the template, for the list they come from does not
        // outlive buildPopover.
        auto *row = new TemplateRow(
            pageTemplate,
            [this, pageTemplate] {
                setOpen(false);
                m_state.createPage(pageTemplate, m_parentID);
            },
            [this, pageTemplate] { askToDelete(pageTemplate); }, parent);
        m_popover->column()->addWidget(row);
    }
}

void NewPageMenu::askToDelete(const PageTemplate &pageTemplate)
{
    // An earlier confirmation is cut off before the new candidate is stored; otherwise its
    // finished handler could still run and reset the new m_toDelete.
    if (m_confirmation) {
        m_confirmation->disconnect(this);
        m_confirmation->deleteLater();
    }
    m_toDelete = pageTemplate;
    const AlertText text = templateDeleteText(pageTemplate.name);
    // This method is public and may be called before a popover was ever built, in which case the
    // window is the parent.
    const ConfirmBox asked
        = confirm(m_popover ? static_cast<QWidget *>(m_popover) : window(), {text, u"Borrar plantilla"_s});
    QMessageBox *box = asked.box;
    box->setWindowModality(Qt::WindowModal);
    // The id is captured by value, so the deletion does not depend on m_toDelete, which the
    // finished handler below resets.
    connect(asked.action, &QAbstractButton::clicked, this,
            [this, id = pageTemplate.id] { startStateTask(m_state, m_state.pageTemplates().deleteTemplate(id)); });
    // Whichever way it closes, nothing waits for deletion any more.
    connect(box, &QDialog::finished, this, [this, box] {
        m_toDelete.reset();
        box->deleteLater();
    });
    m_confirmation = box;
    box->open();
}

} // namespace tavorn
