#include "ui/product/ProductSettingsSheet.h"

#include "app/AppState.h"
#include "platform/Text.h"
#include "ui/product/ProductLogoField.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace ProductSettings {

QString docsAddress(const Product &product)
{
    return product.slug + u'.' + docsDomain;
}

QString trimmedName(const QString &name)
{
    return Text::trimWhitespace(name);
}

bool canSave(const Product &product, const QString &name, const QString &icon, const PendingLogo &newLogo, bool saving)
{
    const QString trimmed = trimmedName(name);
    if (trimmed.isEmpty() || Text::graphemeCount(trimmed) > 80 || saving)
        return false;
    return trimmed != product.name || icon != product.icon || !newLogo.isNoChange();
}

bool showsUseInitial(const Product &product, const QString &icon, const PendingLogo &newLogo)
{
    return !icon.isEmpty() && !newLogo.showsLogo(product.logoURL.has_value());
}

QString deleteTitle(const Product &product)
{
    return u"¿Borrar «"_s + product.name + u"»?"_s;
}

QString deleteButtonLabel(int pageCount)
{
    return u"Borrar producto y "_s + (pageCount == 1 ? u"su página"_s : u"sus %1 páginas"_s.arg(pageCount));
}

int pageCount(const AppState &state, const QUuid &productID)
{
    int count = 0;
    for (const PageSummary &page : state.allPages())
        count += page.productID == productID ? 1 : 0;
    return count;
}

} // namespace ProductSettings

namespace {

QLabel *label(const QString &text, QFont font, ColorPair colour, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    followTheme(result, [result, font, colour] {
        result->setFont(font);
        QPalette palette = result->palette();
        palette.setColor(QPalette::WindowText, Theme::color(colour));
        result->setPalette(palette);
    });
    return result;
}

QFont blockLabelFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::Medium);
}

} // namespace

ProductSettingsSheet::ProductSettingsSheet(AppState &state, const Product &product, QWidget *parent)
    : QDialog(parent), m_state(state), m_product(product), m_icon(product.icon)
{
    setWindowTitle(u"Ajustes del producto"_s);
    setFixedWidth(440);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    QFont titleFont = Theme::font(Theme::TextStyle::title3, QFont::Bold);
    header->addWidget(label(u"Ajustes del producto"_s, titleFont, Theme::textStrong, this));
    auto *address = label(ProductSettings::docsAddress(product), Theme::font(12), Theme::textFaint, this);
    address->setToolTip(u"La dirección de las docs públicas no se puede cambiar"_s);
    header->addWidget(address);
    column->addLayout(header);

    auto *nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(6);
    nameBlock->addWidget(label(u"Nombre"_s, blockLabelFont(), Theme::text, this));
    m_nameField = new QLineEdit(product.name, this);
    m_nameField->setPlaceholderText(u"Mi app"_s);
    connect(m_nameField, &QLineEdit::textChanged, this, &ProductSettingsSheet::refresh);
    nameBlock->addWidget(m_nameField);
    column->addLayout(nameBlock);

    auto *logoBlock = new QVBoxLayout;
    logoBlock->setSpacing(8);
    logoBlock->addWidget(label(u"Logo"_s, blockLabelFont(), Theme::text, this));
    m_logoField = new ProductLogoField(product.name, m_icon, product.logoURL, this);
    connect(m_logoField, &ProductLogoField::newLogoChanged, this, &ProductSettingsSheet::refresh);
    logoBlock->addWidget(m_logoField);
    m_useInitial = new QPushButton(u"Usar la inicial en vez del emoji"_s, this);
    m_useInitial->setFlat(true);
    m_useInitial->setCursor(Qt::PointingHandCursor);
    m_useInitial->setToolTip(u"Quita el emoji: sin logo, el icono es la inicial del nombre"_s);
    followTheme(m_useInitial, [this] { m_useInitial->setFont(Theme::font(12)); });
    connect(m_useInitial, &QPushButton::clicked, this, [this] {
        m_icon.clear();
        m_logoField->setIcon(m_icon);
        refresh();
    });
    logoBlock->addWidget(m_useInitial, 0, Qt::AlignLeft);
    column->addLayout(logoBlock);

    // The open product's code folder card goes here once the project folder
    // views exist (product id equal to the selected one).

    m_errorLabel = label(QString(), Theme::font(Theme::TextStyle::callout), Theme::red, this);
    m_errorLabel->setWordWrap(true);
    column->addWidget(m_errorLabel);

    auto *buttons = new QHBoxLayout;
    m_delete = new QPushButton(u"Borrar producto"_s, this);
    m_delete->setAutoDefault(false);
    m_delete->setToolTip(u"Borra el producto y todas sus páginas, en todos tus Macs"_s);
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
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(28, 8);
    buttons->addWidget(m_spinner);
    m_save = new QPushButton(u"Guardar"_s, this);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &ProductSettingsSheet::save);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    refresh();
}

ProductSettingsSheet::~ProductSettingsSheet() = default;

QMessageBox *ProductSettingsSheet::deleteConfirmation() const
{
    return m_confirmation;
}

QString ProductSettingsSheet::name() const
{
    return m_nameField->text();
}

const PendingLogo &ProductSettingsSheet::newLogo() const
{
    return m_logoField->newLogo();
}

void ProductSettingsSheet::refresh()
{
    const QString trimmed = ProductSettings::trimmedName(name());
    m_logoField->setName(trimmed.isEmpty() ? m_product.name : trimmed);
    m_useInitial->setVisible(ProductSettings::showsUseInitial(m_product, m_icon, newLogo()));
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_spinner->setVisible(m_saving);
    m_save->setEnabled(ProductSettings::canSave(m_product, name(), m_icon, newLogo(), m_saving));
}

void ProductSettingsSheet::begin()
{
    m_saving = true;
    m_error.reset();
    refresh();
}

void ProductSettingsSheet::fail(const std::exception &error)
{
    m_error = QString::fromUtf8(error.what());
    m_saving = false;
    refresh();
    Q_EMIT workEnded();
}

void ProductSettingsSheet::succeed()
{
    QPointer<ProductSettingsSheet> self(this);
    m_saving = false;
    Q_EMIT workEnded();
    // A listener of workEnded may have closed the sheet.
    if (self)
        accept();
}

void ProductSettingsSheet::save()
{
    if (!ProductSettings::canSave(m_product, name(), m_icon, newLogo(), m_saving))
        return;
    begin();
    runSave(ProductSettings::trimmedName(name()), m_icon, newLogo());
}

QCoro::Task<void> ProductSettingsSheet::runSave(QString name, QString icon, PendingLogo newLogo)
{
    QPointer<ProductSettingsSheet> self(this);
    AppState &state = m_state;
    const Product product = m_product;
    // The backend calls run to their end even when the sheet has gone.
    if (name != product.name || icon != product.icon) {
        try {
            co_await state.updateProduct(product.id, name, icon);
        } catch (const std::exception &error) {
            if (self)
                self->fail(error);
            co_return;
        }
    }
    if (!newLogo.isNoChange()) {
        try {
            std::optional<QImage> image;
            if (newLogo.type() == PendingLogo::Case::image)
                image = newLogo.newImage();
            co_await state.setProductLogo(product.id, image);
        } catch (const std::exception &error) {
            if (self)
                self->fail(error);
            co_return;
        }
    }
    if (self)
        self->succeed();
}

void ProductSettingsSheet::askToDelete()
{
    if (m_confirmation)
        return;
    const int pages = ProductSettings::pageCount(m_state, m_product.id);
    // The title is the dialog's text, so it shows wherever the window title does not.
    const QString title = ProductSettings::deleteTitle(m_product);
    m_confirmation = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    m_confirmation->setInformativeText(
        u"Se borra en todos tus Macs, con sus servicios conectados. No se puede deshacer."_s);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *destroy
        = m_confirmation->addButton(ProductSettings::deleteButtonLabel(pages), QMessageBox::DestructiveRole);
    m_confirmation->addButton(u"Cancelar"_s, QMessageBox::RejectRole);
    connect(destroy, &QPushButton::clicked, this, &ProductSettingsSheet::deleteProduct);
    m_confirmation->open();
}

void ProductSettingsSheet::deleteProduct()
{
    begin();
    runDelete();
}

QCoro::Task<void> ProductSettingsSheet::runDelete()
{
    QPointer<ProductSettingsSheet> self(this);
    try {
        co_await m_state.deleteProduct(m_product.id);
    } catch (const std::exception &error) {
        if (self)
            self->fail(error);
        co_return;
    }
    if (self)
        self->succeed();
}

} // namespace tavorn
