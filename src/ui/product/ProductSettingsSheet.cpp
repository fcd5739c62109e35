/*
 * Builds the settings dialog of one product and keeps it in step with a ProductSettingsModel that
 * it owns. Edits go from the name field, the logo field and the emoji button into the model; its
 * changed() signal comes back through refresh(), which updates the widgets. Saving and deleting
 * start the model's coroutines without waiting for them, and done() closes the dialog by accepting
 * it. A deletion first passes through a confirmation box, of which one can be open at a time.
 */
#include "ui/product/ProductSettingsSheet.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "start/EngineLine.h"
#include "start/ProjectFolderCard.h"
#include "ui/product/ProductLogoField.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Confirm.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

// Lets QDialog handle the event first, then grows if needed. Taking the larger height means the
// sheet does not shrink here: at 500 high, a layout that needs 530 makes it 530, while one that
// needs 480 leaves it at 500. The layout test covers a request that arrives before the layout is
// set.
bool ProductSettingsSheet::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // The sheet keeps its width and grows with what it holds (a sentence
    // that wraps once the engine is known, the project card's states), so
    // none of its texts is squeezed below the height it needs.
    if (event->type() == QEvent::LayoutRequest && layout() && layout()->hasHeightForWidth())
        resize(width(), std::max(height(), heightForWidth(width())));
    return handled;
}

// The model is a child of the sheet and dies with it. The widgets are created first and refresh()
// is connected and called at the end, because it uses the logo field, the emoji button, the error
// label, the spinner and the save button.
ProductSettingsSheet::ProductSettingsSheet(AppState &state, const Product &product, QWidget *parent)
    : QDialog(parent), m_model(new ProductSettingsModel(state, product, this))
{
    setWindowTitle(u"Ajustes del producto"_s);
    presentAsSheet(this);
    setFixedWidth(440);
    auto *column = Box::column(this, 20, {24, 24, 24, 24});

    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(makeLabel(u"Ajustes del producto"_s,
                                {Theme::baseSize(Theme::TextStyle::title3), Theme::textStrong, QFont::Bold}, this));
    auto *address = makeLabel(ProductSettings::docsAddress(product), {12, Theme::textFaint}, this);
    address->setToolTip(u"La dirección de las docs públicas no se puede cambiar"_s);
    header->addWidget(address);
    column->addLayout(header);

    auto *nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(6);
    nameBlock->addWidget(
        makeLabel(u"Nombre"_s, {Theme::baseSize(Theme::TextStyle::callout), Theme::text, QFont::Medium}, this));
    // The stored name is passed in before textChanged is connected, so filling the field does not
    // count as an edit.
    m_nameField = new QLineEdit(product.name, this);
    m_nameField->setPlaceholderText(u"Mi app"_s);
    m_nameField->setAccessibleName(u"Nombre"_s);
    connect(m_nameField, &QLineEdit::textChanged, m_model, &ProductSettingsModel::setName);
    nameBlock->addWidget(m_nameField);
    column->addLayout(nameBlock);

    auto *logoBlock = new QVBoxLayout;
    logoBlock->setSpacing(8);
    logoBlock->addWidget(
        makeLabel(u"Logo"_s, {Theme::baseSize(Theme::TextStyle::callout), Theme::text, QFont::Medium}, this));
    m_logoField = new ProductLogoField(product.name, product.icon, product.logoURL, this);
    // refresh() passes the name and the emoji back to the logo field but not the logo, so this
    // signal does not loop.
    connect(m_logoField, &ProductLogoField::newLogoChanged, this,
            [this] { m_model->setNewLogo(m_logoField->newLogo()); });
    logoBlock->addWidget(m_logoField);
    m_useInitial = new QPushButton(u"Usar la inicial en vez del emoji"_s, this);
    m_useInitial->setFlat(true);
    m_useInitial->setCursor(Qt::PointingHandCursor);
    m_useInitial->setToolTip(u"Quita el emoji: sin logo, el icono es la inicial del nombre"_s);
    followTheme(m_useInitial, [this] { m_useInitial->setFont(Theme::font(12)); });
    connect(m_useInitial, &QPushButton::clicked, m_model, &ProductSettingsModel::useInitial);
    logoBlock->addWidget(m_useInitial, 0, Qt::AlignLeft);
    column->addLayout(logoBlock);

    // The code folder card follows the selected product, so only its
    // settings show it.
    if (state.selectedProductID() == product.id)
        column->addWidget(new ProjectFolderCard(state, this));
    column->addWidget(new EngineLine(state, this));

    m_errorLabel = makeLabel(QString(), {Theme::baseSize(Theme::TextStyle::callout), Theme::red}, this);
    m_errorLabel->setWordWrap(true);
    column->addWidget(m_errorLabel);

    auto *buttons = new QHBoxLayout;
    m_delete = new QPushButton(u"Borrar producto"_s, this);
    // Qt makes push buttons in a dialog auto-default, so a focused one would take Enter. Turning
    // that off here and on Cancelar leaves Enter to Guardar, the default button.
    m_delete->setAutoDefault(false);
    m_delete->setToolTip(u"Borra el producto y todas sus páginas, en todos tus ordenadores"_s);
    followTheme(m_delete, [this] {
        m_delete->setIcon(Symbols::icon(u"trash", Theme::s(13), Theme::color(Theme::red)));
        QPalette palette = m_delete->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::red));
        m_delete->setPalette(palette);
    });
    connect(m_delete, &QPushButton::clicked, this, &ProductSettingsSheet::askToDelete);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    m_cancel = new QPushButton(u"Cancelar"_s, this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_spinner = new QProgressBar(this);
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a percentage, as the
    // length of a save is not known.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(28, 8);
    buttons->addWidget(m_spinner);
    m_save = new QPushButton(u"Guardar"_s, this);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &ProductSettingsSheet::save);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_model, &ProductSettingsModel::changed, this, &ProductSettingsSheet::refresh);
    connect(m_model, &ProductSettingsModel::done, this, &QDialog::accept);
    refresh();
}

ProductSettingsSheet::~ProductSettingsSheet() = default;

// The pointer is a QPointer, so it reads as null once the closed box has been deleted.
QMessageBox *ProductSettingsSheet::deleteConfirmation() const
{
    return m_confirmation;
}

// Leaves the name field alone, so the text and cursor are not disturbed while the user types. The
// logo field gets previewName(): clearing the name "Mapa" keeps "Mapa" in the preview until
// something else is typed.
void ProductSettingsSheet::refresh()
{
    m_logoField->setName(m_model->previewName());
    m_logoField->setIcon(m_model->icon());
    m_useInitial->setVisible(m_model->showsUseInitial());
    const std::optional<QString> &error = m_model->error();
    m_errorLabel->setVisible(error.has_value());
    m_errorLabel->setText(error.value_or(QString()));
    m_spinner->setVisible(m_model->isSaving());
    m_save->setEnabled(m_model->canSave());
}

// The model catches the errors of its backend calls and shows them through error(); the log
// handler is for a failure that escapes the flow.
void ProductSettingsSheet::run(QCoro::Task<void> flow)
{
    startDetached(this, std::move(flow), logFailure(u"los ajustes del producto no se pudieron guardar"_s));
}

void ProductSettingsSheet::save()
{
    run(m_model->save());
}

// Opens the confirmation and returns at once; the deletion starts from the click on its action
// button. The page count in that button's label is taken now and does not follow later changes.
void ProductSettingsSheet::askToDelete()
{
    if (m_confirmation)
        return;
    // The title is the dialog's text, so it shows wherever the window title does not.
    const QString title = ProductSettings::deleteTitle(m_model->product());
    const ConfirmBox asked
        = confirm(this,
                  {{title, u"Se borra en todos tus ordenadores, con sus servicios conectados. No se puede deshacer."_s},
                   m_model->deleteButtonLabel()});
    m_confirmation = asked.box;
    // Destroying the box on close clears m_confirmation, which lets askToDelete() open a new one.
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(asked.action, &QPushButton::clicked, this, &ProductSettingsSheet::deleteProduct);
    m_confirmation->open();
}

// The sheet stays open while this runs: done() closes it after success, and a failure shows in the
// error label.
void ProductSettingsSheet::deleteProduct()
{
    run(m_model->deleteProduct());
}

} // namespace tavorn
