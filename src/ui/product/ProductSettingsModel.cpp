/*
 * Decides when product settings may be saved, builds the texts around them, and runs the save and
 * the deletion against AppState. The setters store an edit and emit changed() when it differs from
 * the held value; canSave() compares the edits with the product copied at construction. Both
 * coroutines call begin() before their first backend call and report through fail() or succeed().
 * They share m_saving, so a save and a deletion of the same model cannot overlap.
 */
#include "ui/product/ProductSettingsModel.h"

#include "app/AppState.h"
#include "platform/Error.h"
#include "platform/Text.h"

#include <QPointer>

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

// The length is counted in graphemes after trimming, so an emoji made of several code points
// counts once; 80 pass and 81 do not. With "Mapa" stored, typing " Mapa " trims to the same name,
// so that edit alone does not enable saving.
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

// Goes through allPages() and compares product ids, so the count does not depend on which product
// is selected.
int pageCount(const AppState &state, const QUuid &productID)
{
    int count = 0;
    for (const PageSummary &page : state.allPages())
        count += page.productID == productID ? 1 : 0;
    return count;
}

} // namespace ProductSettings

// m_name and m_icon copy from m_product because the parameter has already been moved from. This
// relies on m_product being declared before them.
ProductSettingsModel::ProductSettingsModel(AppState &state, Product product, QObject *parent)
    : QObject(parent), m_state(state), m_product(std::move(product)), m_name(m_product.name), m_icon(m_product.icon)
{ }

bool ProductSettingsModel::canSave() const
{
    return ProductSettings::canSave(m_product, m_name, m_icon, m_newLogo, m_saving);
}

bool ProductSettingsModel::showsUseInitial() const
{
    return ProductSettings::showsUseInitial(m_product, m_icon, m_newLogo);
}

QString ProductSettingsModel::previewName() const
{
    const QString trimmed = ProductSettings::trimmedName(m_name);
    return trimmed.isEmpty() ? m_product.name : trimmed;
}

QString ProductSettingsModel::deleteButtonLabel() const
{
    return ProductSettings::deleteButtonLabel(ProductSettings::pageCount(m_state, m_product.id));
}

// Keeps the text as typed, spaces included; trimming is left to canSave(), previewName() and
// save().
void ProductSettingsModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void ProductSettingsModel::setNewLogo(const PendingLogo &newLogo)
{
    if (newLogo == m_newLogo)
        return;
    m_newLogo = newLogo;
    Q_EMIT changed();
}

void ProductSettingsModel::useInitial()
{
    if (m_icon.isEmpty())
        return;
    m_icon.clear();
    Q_EMIT changed();
}

// Dropping the old error takes its message off the sheet during a retry, and m_saving makes
// canSave() false meanwhile.
void ProductSettingsModel::begin()
{
    m_saving = true;
    m_error.reset();
    Q_EMIT changed();
}

void ProductSettingsModel::fail(const std::exception &error)
{
    m_error = messageOf(error);
    m_saving = false;
    Q_EMIT changed();
}

// done() goes last because its listener may close the sheet that owns this model; no member is
// touched after it.
void ProductSettingsModel::succeed()
{
    m_saving = false;
    Q_EMIT changed();
    Q_EMIT done();
}

QCoro::Task<void> ProductSettingsModel::save()
{
    // Covers calls that do not come from the button, and a second save while one is running.
    if (!canSave())
        co_return;
    // Turns null if the model is destroyed during a co_await, so it is tested before the model is
    // used again.
    QPointer<ProductSettingsModel> self(this);
    // Copies: the backend calls run to their end even when the model has gone.
    AppState &state = m_state;
    const Product product = m_product;
    const QString name = ProductSettings::trimmedName(m_name);
    const QString icon = m_icon;
    const PendingLogo newLogo = m_newLogo;
    begin();
    // A save goes on when its sheet closes, but never past a sign-out.
    const CancellationToken session = state.sessionScope();
    // Name and emoji travel in one call: changing either sends both.
    if (name != product.name || icon != product.icon) {
        try {
            co_await state.updateProduct(product.id, name, icon);
        } catch (const std::exception &error) {
            if (self && !session.isCancelled())
                self->fail(error);
            co_return;
        }
        // A sign-out during the update ends the flow here, before the logo is sent.
        if (session.isCancelled())
            co_return;
    }
    if (!newLogo.isNoChange()) {
        try {
            std::optional<QImage> image;
            // For a change other than a new image the optional stays empty, and setProductLogo()
            // gets it that way.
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

// Does not ask canSave(), so a blank name does not block the deletion, and pending edits are not
// sent.
QCoro::Task<void> ProductSettingsModel::deleteProduct()
{
    if (m_saving)
        co_return;
    QPointer<ProductSettingsModel> self(this);
    AppState &state = m_state;
    const QUuid productID = m_product.id;
    begin();
    try {
        co_await state.deleteProduct(productID);
    } catch (const std::exception &error) {
        if (self)
            self->fail(error);
        co_return;
    }
    if (self)
        self->succeed();
}

} // namespace tavorn
