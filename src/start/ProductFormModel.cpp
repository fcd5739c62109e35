/*
 * Turns the form's choices into products. All starts go through create(), which asks AppState for
 * the product, calls onDone and then hands the product on; createFromFolder() reuses it with a
 * continuation that renames and documents. m_saving is set before the first suspension and cleared
 * after success or failure if the model still exists, and changed() tells the form of both.
 */
#include "start/ProductFormModel.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "start/ProductStart.h"
#include "start/ProjectState.h"
#include "start/StartDocumenting.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QString nameFor(ProductStart start, const QString &typed)
{
    switch (start) {
    case ProductStart::existing:
        return ProjectState::unnamedProduct;
    case ProductStart::idea:
        return ProjectState::unnamedIdea;
    case ProductStart::blank:
        return typed;
    }
    return typed;
}

// The folder's name replaces the provisional one (a refused rename leaves it
// provisional), then the product is documented from the folder.
QCoro::Task<void> nameAndDocument(QPointer<AppState> state, QUuid productID, QString name, QString folder)
{
    // The parameters are values because the coroutine uses them after its suspension, when
    // references to the caller's variables could dangle.
    if (!state)
        co_return;
    if (!name.isEmpty()) {
        try {
            co_await state->project().renameProvisional(productID, name);
        } catch (const std::exception &) { }
    }
    // During the rename the state may have gone or the user may have selected another product.
    // fromFolder() is given no product ID, so the selection is compared first.
    if (state && state->selectedProductID() == productID)
        StartDocumenting::fromFolder(*state, folder);
}

} // namespace

ProductFormModel::ProductFormModel(AppState &state, std::function<void()> onDone, QObject *parent)
    : QObject(parent), m_state(state), m_onDone(std::move(onDone))
{ }

void ProductFormModel::chooseBlank()
{
    if (m_blank)
        return;
    m_blank = true;
    Q_EMIT changed();
}

void ProductFormModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

QString ProductFormModel::trimmedName() const
{
    return Text::trimBlanks(m_name);
}

QCoro::Task<void> ProductFormModel::create(ProductStart start, Then then)
{
    if (m_saving)
        co_return;
    const QString name = nameFor(start, trimmedName());
    if (name.isEmpty())
        co_return;
    QPointer self(this);
    m_saving = true;
    m_error.reset();
    Q_EMIT changed();
    // Copied before the wait, since no member can be read once the form and this model have been
    // deleted.
    QPointer<AppState> state(&m_state);
    const std::function<void()> onDone = m_onDone;
    std::optional<QString> failure;
    try {
        co_await state->createProduct(name, ProjectState::provisionalSlug(name), QString());
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    // onDone is not called on failure, so the sheet stays open to show the error.
    if (failure) {
        if (self) {
            m_saving = false;
            m_error = failure;
            Q_EMIT changed();
        }
        co_return;
    }
    if (onDone)
        onDone();
    // The form may be gone now: only the copies and the checked pointers.
    if (state) {
        if (const auto product = state->selectedProduct()) {
            if (then)
                then(*product);
            else
                state->project().begin(start, *product);
        }
    }
    if (self) {
        m_saving = false;
        Q_EMIT changed();
    }
}

QCoro::Task<void> ProductFormModel::createFromFolder(QString folder)
{
    const QString name = folderName(folder);
    QPointer<AppState> state(&m_state);
    // A named value: g++ 12 mishandles a lambda temporary inside co_await.
    Then nameAndDocumentIt = [state, name, folder](const Product &product) {
        if (state)
            startDetached(state, nameAndDocument(state, product.id, name, folder),
                          logFailure(u"el producto no se pudo documentar"_s));
    };
    co_await create(ProductStart::existing, nameAndDocumentIt);
}

QString ProductFormModel::folderName(const QString &folder)
{
    // cleanPath() drops a trailing slash, so "/srv/tienda/" gives "tienda"; fileName() alone would
    // give an empty string. The root "/" still gives an empty name, and the product then keeps its
    // provisional one.
    return QFileInfo(QDir::cleanPath(folder)).fileName();
}

} // namespace tavorn
