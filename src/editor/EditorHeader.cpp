/*
 * Lays out the bar over the open page and keeps its labels in step with the page, the draft, the
 * uploads and the details panel. The constructor builds the widgets and ties the signals of those
 * sources to the update methods, which read the current state afresh instead of taking it from the
 * signal. The breadcrumb goes another way: setPage stores the page, works out what is to be shown
 * and touches the labels only when that differs from the last time. The title comes from the
 * draft, not from the page, so it follows the typing. Saving as a template, exporting and opening
 * a section are only announced by signals.
 */
#include "editor/EditorHeader.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "editor/EditorImages.h"
#include "editor/EditorWidgets.h"
#include "editor/PageDraft.h"
#include "model/PageLink.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/StateLabel.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace tavorn {

// The order of the tests decides for a page that meets more than one: a changelog page with the
// area "Pagos" gets "Versiones", and an idea with that area gets "Ideas". A page that passes none
// of them falls through to "Sin área", so there is a screen to open in every case.
EditorHeader::SectionCrumb EditorHeader::sectionCrumb(const LocalPage &page)
{
    if (page.kind == PageKind::changelog)
        return {u"Versiones"_s, u"Ver todas las versiones"_s, AppScreen::kind(PageKind::changelog)};
    if (page.status.isIdea())
        return {u"Ideas"_s, u"Ver todas las ideas"_s, AppScreen::ideas()};
    if (page.area)
        return {*page.area, u"Ver el área "_s + *page.area, AppScreen::area(*page.area)};
    return {u"Sin área"_s, u"Ver las páginas sin área"_s, AppScreen::noArea()};
}

QString EditorHeader::saveStatus(bool hasPending, bool savedLocally)
{
    // Pending typing comes before the result of the last save: with hasPending true and
    // savedLocally false the answer is still "Escribiendo…", and the failure text waits until the
    // typing has settled.
    if (hasPending)
        return u"Escribiendo…"_s;
    return savedLocally ? u"Guardado en este ordenador"_s
                        : u"No se ha guardado en este ordenador. Comprueba el espacio libre del disco."_s;
}

QString EditorHeader::detailsHelp(bool showingDetails)
{
    // The text names what a click will do, not the present state: with the details shown it offers
    // to hide them.
    return showingDetails ? u"Ocultar detalles"_s : u"Mostrar detalles"_s;
}

EditorHeader::EditorHeader(AppState &state, PageDraft &draft, EditorImages &images, QWidget *parent)
    : QWidget(parent), m_state(state), m_draft(draft), m_images(images)
{
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = Box::row(this, 8, {44, 0, 16, 0});

    auto *crumbs = new QHBoxLayout;
    crumbs->setSpacing(6);
    m_product = makeLabel(QString(), {13, Theme::textMuted}, this);
    m_section = new StyledButton(LinkButtonStyle(), QString(), this);
    EditorWidgets::tint(m_section, Theme::textMuted);
    followTheme(m_section, [this] { m_section->setFont(Theme::font(13)); });
    // The target is worked out at the click from m_page, so the button needs no new connection
    // when another page is set.
    connect(m_section, &StyledButton::clicked, this, [this] { Q_EMIT sectionChosen(sectionCrumb(m_page).screen); });
    m_code = makeLabel(QString(), {12, Theme::textFaint}, this);
    // The system's fixed font brings a size of its own, so the pixel size is set again from the
    // theme.
    followTheme(m_code, [this] {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(Theme::s(12));
        m_code->setFont(mono);
    });
    m_title = EditorWidgets::elidedLabel(Theme::textStrong, 13, this, QFont::Medium);
    m_title->setMinimumWidth(40);
    // Ignored makes the layout disregard the title's size hint, so a long title is cut instead of
    // widening the bar. It lives on the space the other crumbs leave, through its stretch of 1,
    // and keeps at least the 40 pixels set above.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    crumbs->addWidget(m_product);
    crumbs->addWidget(makeLabel(u"/"_s, {13, Theme::dim}, this));
    crumbs->addWidget(m_section);
    crumbs->addWidget(makeLabel(u"/"_s, {13, Theme::dim}, this));
    crumbs->addWidget(m_code);
    crumbs->addWidget(m_title, 1);
    row->addLayout(crumbs, 1);

    m_uploadError = makeLabel(QString(), {12, Theme::red}, this);
    m_uploadProgress = new QProgressBar(this);
    // A range from 0 to 0 makes QProgressBar show a busy indicator without a percentage.
    // EditorImages reports only whether an upload is running, not how far it is.
    m_uploadProgress->setRange(0, 0);
    m_uploadProgress->setTextVisible(false);
    m_uploadProgress->setFixedSize(48, 6);
    // It changes at every pause in the typing and at every save.
    m_saveStatus = styleLabel(new StateLabel(this), {12, Theme::textFaint});
    m_saveFailure = makeLabel(QString(), {12, Theme::red}, this);
    row->addWidget(m_uploadError);
    row->addWidget(m_uploadProgress);
    row->addWidget(m_saveStatus);
    row->addWidget(m_saveFailure);

    auto *copyLink = EditorWidgets::iconButton(u"link"_s, u"Copiar enlace a esta página"_s, this);
    connect(copyLink, &StyledButton::clicked, this, [this] {
        QGuiApplication::clipboard()->clear();
        // The link is made from the draft's page ID, so it doesn't depend on setPage having been
        // called.
        QGuiApplication::clipboard()->setText(PageLink::url(m_draft.pageID()));
    });
    row->addWidget(copyLink);

    m_more = EditorWidgets::iconButton(u"ellipsis"_s,
                                       u"Más: guardar como plantilla, exportar a markdown o borrar la página"_s, this);
    connect(m_more, &StyledButton::clicked, this, &EditorHeader::showMoreMenu);
    row->addWidget(m_more);

    // The help is empty here because it depends on the panel's state; updateDetails fills it in at
    // the end of the constructor.
    m_details = EditorWidgets::iconButton(u"sidebar.right"_s, QString(), this);
    connect(m_details, &StyledButton::clicked, this,
            [this] { m_state.sheets().setShowingDetails(!m_state.sheets().showingDetails()); });
    auto *detailsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this);
    // Ctrl+. works wherever the focus is in the window, the text included. It clicks the button,
    // so key and mouse take the same path.
    detailsKey->setContext(Qt::WindowShortcut);
    connect(detailsKey, &QShortcut::activated, m_details, &StyledButton::click);
    row->addWidget(m_details);

    connect(&m_draft, &PageDraft::titleChanged, this, &EditorHeader::updateDraft);
    connect(&m_draft, &PageDraft::hasPendingChanged, this, &EditorHeader::updateDraft);
    connect(&m_state, &AppState::storeUnsavedPagesChanged, this, &EditorHeader::updateDraft);
    connect(&m_images, &EditorImages::uploadingChanged, this, &EditorHeader::updateUploads);
    connect(&m_images, &EditorImages::uploadErrorChanged, this, &EditorHeader::updateUploads);
    connect(&m_state.sheets(), &SheetRequests::showingDetailsChanged, this, &EditorHeader::updateDetails);
    // The product's name is read from the state, not from the page, so a change there runs setPage
    // again with the page already held.
    connect(&m_state, &AppState::selectedProductIDChanged, this, [this] { setPage(m_page); });
    connect(&m_state, &AppState::storeProductsChanged, this, [this] { setPage(m_page); }); // a rename
    // The signals report only later changes, so the first state is read here once. These calls
    // need the widgets above to exist. The breadcrumb stays empty until setPage runs.
    updateDraft();
    updateUploads();
    updateDetails();
}

void EditorHeader::setPage(const LocalPage &page)
{
    // The page is stored before the comparison below can return: the delete action and the section
    // button read m_page, and must get the newest one even when the breadcrumb looks the same.
    m_page = page;
    // Every save passes the page again; the bar changes only when what it
    // shows does.
    const auto product = m_state.selectedProduct();
    // Without a selected product the name is empty, and a page without a code gives an empty code.
    const Crumbs crumbs{product ? product->name : QString(), sectionCrumb(page),
                        page.summary().code().value_or(QString())};
    if (crumbs == m_crumbs)
        return;
    m_product->setText(crumbs.product);
    // m_crumbs has no value before the first page, so the section is filled in then. Later a new
    // product name or code alone leaves the button untouched.
    if (!m_crumbs || crumbs.section != m_crumbs->section) {
        m_section->setText(crumbs.section.label);
        m_section->setToolTip(plainToolTip(crumbs.section.help));
        m_section->setAccessibleName(crumbs.section.help);
        // Tells the layout that the button's size hint may have changed with its label.
        m_section->updateGeometry();
    }
    m_code->setText(crumbs.code);
    m_code->setVisible(!crumbs.code.isEmpty());
    m_crumbs = crumbs;
}

QString EditorHeader::breadcrumbText() const
{
    QStringList parts{m_product->text(), m_section->text()};
    // isVisibleTo asks whether the label would show if the header did. isVisible would be false
    // for as long as the window is hidden, and the code would drop out of the text.
    if (m_code->isVisibleTo(this))
        parts.append(m_code->text());
    parts.append(m_title->fullText());
    return parts.join(u" / "_s);
}

QString EditorHeader::saveStatusText() const
{
    // updateDraft shows exactly one of these two labels, so the visible one holds the current
    // status.
    return m_saveFailure->isVisibleTo(this) ? m_saveFailure->text() : m_saveStatus->text();
}

QString EditorHeader::uploadStatusText() const
{
    return m_uploadError->isVisibleTo(this) ? m_uploadError->text() : QString();
}

bool EditorHeader::showsUploadProgress() const
{
    return m_uploadProgress->isVisibleTo(this);
}

void EditorHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A line one pixel high along the bottom edge: with the fixed height of 46 it lies at y = 45.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
}

void EditorHeader::showMoreMenu()
{
    QMenu menu(this);
    fillMoreMenu(menu);
    // exec returns only when the menu has closed, so the menu can live on the stack and its
    // actions last until one is chosen. It opens at the button's lower left corner.
    menu.exec(m_more->mapToGlobal(QPoint(0, m_more->height())));
}

void EditorHeader::fillMoreMenu(QMenu &menu)
{
    connect(menu.addAction(u"Guardar como plantilla…"_s), &QAction::triggered, this,
            &EditorHeader::saveAsTemplateRequested);
    connect(menu.addAction(u"Exportar a .md…"_s), &QAction::triggered, this, &EditorHeader::exportRequested);
    menu.addSeparator();
    connect(menu.addAction(u"Borrar página…"_s), &QAction::triggered, this,
            [this] { m_state.sheets().setPageToDelete(m_page.summary()); });
}

void EditorHeader::updateDraft()
{
    m_title->setFullText(m_draft.title().isEmpty() ? u"Sin título"_s : m_draft.title());
    // Without a store the page counts as saved; a failure needs a store that lists this page as
    // unsaved.
    const bool savedLocally = !m_state.store() || !m_state.store()->unsavedPages().contains(m_draft.pageID());
    const QString status = saveStatus(m_draft.hasPending(), savedLocally);
    // A failure is in red, as the upload's.
    const bool failed = !m_draft.hasPending() && !savedLocally;
    m_saveStatus->setText(failed ? QString() : status);
    m_saveStatus->setVisible(!failed);
    m_saveFailure->setText(failed ? status : QString());
    m_saveFailure->setVisible(failed);
}

void EditorHeader::updateUploads()
{
    const auto &error = m_images.uploadError();
    m_uploadError->setText(error.value_or(QString()));
    m_uploadError->setVisible(error.has_value());
    // An error takes the place of the progress bar, even while the rest of the batch is still
    // uploading. With three images and the first one failing, the message shows while the other
    // two go on.
    m_uploadProgress->setVisible(!error && m_images.uploading());
}

void EditorHeader::updateDetails()
{
    const QString help = detailsHelp(m_state.sheets().showingDetails());
    m_details->setToolTip(help);
    m_details->setAccessibleName(help);
}

} // namespace tavorn
