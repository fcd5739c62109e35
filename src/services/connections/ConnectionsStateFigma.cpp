/*
 * Connects a Figma account and edits the list of Figma files linked to a product. Edits to one
 * product run in turn: m_figmaEdits keeps its latest edit, and a new one waits for that before it
 * reads the list. Without the turns, two edits could start from the same list and the second write
 * would undo the first. setFigmaFiles sends the whole list to the backend, and changes the local
 * store only after that.
 */
#include "services/connections/ConnectionsState.h"

#include "services/connections/FirstConnection.h"

#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "backend/SupabaseClient.h"
#include "design/DesignState.h"
#include "design/FigmaClient.h"
#include "platform/DetachedTask.h"
#include "services/connections/LinkRefusal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Gives a copy, so the result stays valid when the list is replaced during a later wait.
std::optional<Product> productIn(const QList<Product> &products, const QUuid &id)
{
    for (const Product &product : products) {
        if (product.id == id)
            return product;
    }
    return std::nullopt;
}

bool links(const Product &product, const QString &key)
{
    return std::any_of(product.figmaFiles.cbegin(), product.figmaFiles.cend(),
                       [&](const FigmaFileRef &file) { return file.key == key; });
}

// The column holds the whole list, so each write replaces what was there; no files give an empty
// array.
QJsonObject figmaColumn(const QList<FigmaFileRef> &files)
{
    QJsonArray list;
    for (const FigmaFileRef &file : files)
        list.append(file.toJson());
    return {{u"figma_files"_s, list}};
}

// Keeps the first entry of each key in its place: keys A, B, A become A, B, with the name from the
// first A.
QList<FigmaFileRef> withoutRepeats(QList<FigmaFileRef> files)
{
    QSet<QString> seen;
    files.removeIf([&seen](const FigmaFileRef &file) {
        if (seen.contains(file.key))
            return true;
        seen.insert(file.key);
        return false;
    });
    return files;
}

// Waits for the earlier edit to end, whether it succeeded or failed, so one failure does not
// spread to the edits behind it. A product with no earlier edit gives an invalid task, and the
// wait ends at once.
QCoro::Task<void> after(SharedTask<void> before)
{
    if (!before.isValid())
        co_return;
    try {
        co_await before.join();
    } catch (...) {
        // Its caller has heard of it.
    }
}

} // namespace

QCoro::Task<void> ConnectionsState::connectFigma(QString token)
{
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const FigmaClient client(trimmed, m_state.design().endpoints());
    QString login;
    try {
        login = co_await client.me();
    } catch (const std::exception &error) {
        FirstConnection::rethrow(error, u"Figma"_s, true);
    }
    if (!self || session.isCancelled())
        co_return;
    keep(QJsonDocument(QJsonObject{{u"token"_s, trimmed}, {u"login"_s, login}}).toJson(QJsonDocument::Compact),
         u"figma"_s);
    setFigmaToken(trimmed);
    setFigmaLogin(login);
    // The order counts: the new token is set, the design state forgets the former account, and
    // only then does the load start.
    m_state.design().forgetForNewAccount();
    // The screens of linked files would wait on "Leyendo Figma…" until the
    // sidebar's next pass otherwise.
    startDetached(&m_state.design(), m_state.design().loadAllDesign(), logFailure(u"leer los archivos de Figma"_s));
}

QCoro::Task<void> ConnectionsState::addFigmaFile(QString link, QUuid productID)
{
    QPointer self(this);
    // The link is checked before the account, so a wrong link is reported as such even with no
    // account connected.
    const std::optional<QString> key = FigmaClient::fileKey(link, m_state.design().endpoints());
    if (!key)
        throw FigmaError(u"Eso no parece un enlace de Figma. Cópialo con «Copiar enlace» en el archivo."_s);
    const std::optional<QString> token = figmaToken();
    if (!token)
        throw FigmaError(u"Conecta primero tu cuenta de Figma."_s);
    // Filled by the edit and read here after the join. It is shared because the edit is a task of
    // its own, with its own lifetime. Still empty afterwards, it means that no file was added, for
    // example because the product already had it.
    const FigmaAdded added = std::make_shared<std::optional<FigmaFile>>();
    // The former edit is looked up before this one takes its place in the map, with no co_await
    // between. For edits A, B and C on one product, B waits for A and C for B.
    const SharedTask<void> edit
        = SharedTask<void>::start(addFigmaFileInTurn(m_figmaEdits.value(productID), *key, *token, productID, added));
    m_figmaEdits.insert(productID, edit);
    const CancellationToken session = m_state.sessionScope();
    co_await edit.join();
    if (!self || session.isCancelled() || !*added)
        co_return;
    // The version linked counts as seen; the load runs outside the turn.
    DesignState &design = m_state.design();
    design.markSeen(*key, (*added)->lastModified);
    co_await design.loadDesign(*key, true);
}

QCoro::Task<void> ConnectionsState::addFigmaFileInTurn(SharedTask<void> before, QString key, QString token,
                                                       QUuid productID, FigmaAdded added)
{
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    // The key and token were fixed when the edit was asked for; an account connected during this
    // wait does not change them.
    co_await after(before);
    if (!self || session.isCancelled())
        co_return;
    const std::optional<Product> product = productIn(m_state.products(), productID);
    // Spares a request to Figma when the product has gone or an earlier edit has already linked
    // the file.
    if (!product || links(*product, key))
        co_return;
    const FigmaClient client(token, m_state.design().endpoints());
    const FigmaFile file = co_await client.file(key);
    if (!self || session.isCancelled())
        co_return;
    // Read again: the list may have changed while Figma answered.
    const std::optional<Product> current = productIn(m_state.products(), productID);
    if (!current || links(*current, key))
        co_return;
    // Built on the second reading, so links that changed during the request are kept.
    QList<FigmaFileRef> files = current->figmaFiles;
    files.append(FigmaFileRef{key, file.name});
    // If this throws, the result stays empty and the error reaches addFigmaFile through the join.
    co_await setFigmaFiles(files, productID);
    *added = file;
}

// Takes its turn in the same queue as additions, but needs neither a Figma account nor a request
// to Figma.
QCoro::Task<void> ConnectionsState::removeFigmaFile(QString key, QUuid productID)
{
    const SharedTask<void> edit
        = SharedTask<void>::start(removeFigmaFileInTurn(m_figmaEdits.value(productID), key, productID));
    m_figmaEdits.insert(productID, edit);
    co_await edit.join();
}

QCoro::Task<void> ConnectionsState::removeFigmaFileInTurn(SharedTask<void> before, QString key, QUuid productID)
{
    QPointer self(this);
    co_await after(before);
    if (!self)
        co_return;
    const std::optional<Product> product = productIn(m_state.products(), productID);
    if (!product)
        co_return;
    QList<FigmaFileRef> files = product->figmaFiles;
    // A key that is not in the list removes nothing, and the unchanged list is still written.
    files.removeIf([&key](const FigmaFileRef &file) { return file.key == key; });
    co_await setFigmaFiles(files, productID);
    if (!self)
        co_return;
    // The removed file's screen gives way to the home; a page the person
    // has open over it stays open.
    if (m_state.screen() == AppScreen::design(key))
        m_state.setScreen(AppScreen::home());
}

QCoro::Task<void> ConnectionsState::setFigmaFiles(QList<FigmaFileRef> files, QUuid productID)
{
    QPointer self(this);
    // Without a client, a store or the product, it ends quietly and writes nothing.
    if (!m_state.client() || !m_state.store() || !productIn(m_state.store()->products(), productID))
        co_return;
    // The same cleaned list goes to the backend and to the store, so the two agree.
    const QList<FigmaFileRef> listed = withoutRepeats(std::move(files));
    const QJsonObject values = figmaColumn(listed);
    try {
        co_await m_state.client()->update(u"products"_s, productID, values);
    } catch (const std::exception &error) {
        if (AppState::isOffline(error))
            throw FigmaError(u"Conectar un archivo necesita conexión a internet."_s);
        LinkRefusal::rethrow(error, u"Figma"_s);
    }
    // The store was tested before the request, but may have gone during it.
    if (!self || !m_state.store())
        co_return;
    // Starts from the store's present list and replaces one field, so other changes made during
    // the request survive.
    QList<Product> products = m_state.store()->products();
    for (Product &product : products) {
        if (product.id == productID)
            product.figmaFiles = listed;
    }
    m_state.store()->setProducts(products);
}

} // namespace tavorn
