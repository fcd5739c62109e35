// Page templates: kept in the backend for the workspace and mirrored in the
// local store; saving and deleting need a connection.
#include "app/AppState.h"

#include "app/NeedingConnection.h"
#include "app/SheetRequests.h"
#include "app/SpanishCollation.h"
#include "platform/Error.h"
#include "platform/Uuid.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The insert in saveTemplate and the removal in deleteTemplate both name the table through this
// constant, so they cannot drift apart.
const QString templatesTable = u"page_templates"_s;

} // namespace

// Reads the local mirror and sends no request. Without a store the list is empty, which callers
// cannot tell from a workspace that has no templates.
QList<PageTemplate> AppState::templates() const
{
    return m_store ? m_store->templates() : QList<PageTemplate>{};
}

QList<PageTemplate> AppState::templates(PageKind kind, bool idea) const
{
    QList<PageTemplate> result;
    // Both fields have to match, and the matches keep the order of the stored list.
    for (const PageTemplate &candidate : templates()) {
        if (candidate.kind == kind && candidate.idea == idea)
            result.append(candidate);
    }
    return result;
}

QCoro::Task<void> AppState::saveTemplate(QUuid pageID, QString name)
{
    // Both locals live in the coroutine's frame, so they can still be read after an await during
    // which this object was destroyed or the session ended. Members may be touched only once these
    // two have been checked.
    QPointer<AppState> self(this);
    const CancellationToken session = m_sessionScope.token();
    co_await flushAll();
    if (!self || session.isCancelled())
        co_return;
    // The page is looked up after the flush, so the content copied is what the flush left.
    const auto page = localPage(pageID);
    // A missing page leaves the product empty too, so the one test below covers both and `page`
    // can be dereferenced after it.
    const auto product = page ? productInStore(page->productID) : std::nullopt;
    if (!m_client || !product)
        throw SupabaseError::notConfigured();
    QJsonObject values{{u"workspace_id"_s, Uuid::lower(product->workspaceID)},
                       {u"name"_s, name},
                       {u"kind"_s, page->kind.rawValue()},
                       {u"idea"_s, page->status.isIdea()},
                       {u"content"_s, page->content}};
    // A failure leaves the coroutine here as an exception, before the local list is touched. The
    // mirror gets the row the backend returned, not the values sent.
    const QJsonObject row = co_await needingConnection(u"Guardar una plantilla"_s,
                                                       m_client->insert(templatesTable, values, PageTemplate::columns));
    const PageTemplate saved = PageTemplate::fromJson(row);
    // The store is tested again because it may have been dropped during the request. In that case
    // the backend has the template and no local list is updated.
    if (!self || session.isCancelled() || !m_store)
        co_return;
    // Read again: a sync may have replaced the list meanwhile.
    QList<PageTemplate> list = m_store->templates();
    list.append(saved);
    // Names that compare equal keep their order, so the new template, appended last, lands after
    // its namesakes.
    std::stable_sort(list.begin(), list.end(), [](const PageTemplate &a, const PageTemplate &b) {
        return SpanishCollation::compare(a.name, b.name) < 0;
    });
    m_store->setTemplates(list);
}

QCoro::Task<void> AppState::deleteTemplate(QUuid templateID)
{
    if (!m_client || !m_store)
        co_return;
    QPointer<AppState> self(this);
    const SupabaseClient::Query where{{u"id"_s, u"eq."_s + Uuid::lower(templateID)}};
    // The text waits here until `self` has been checked, because showing it goes through this
    // object.
    std::optional<QString> failure;
    try {
        co_await m_client->remove(templatesTable, where);
    } catch (const std::exception &error) {
        failure = isOffline(error) ? u"Borrar una plantilla necesita conexión a internet."_s
                                   : u"No se pudo borrar la plantilla. "_s + messageOf(error);
    }
    if (!self)
        co_return;
    if (failure) {
        sheets().setErrorMessage(failure);
        co_return;
    }
    if (!m_store)
        co_return;
    QList<PageTemplate> list = m_store->templates();
    // An id the list no longer holds removes nothing, so a sync that dropped the template first
    // does no harm.
    list.removeIf([&templateID](const PageTemplate &t) { return t.id == templateID; });
    m_store->setTemplates(list);
}

} // namespace tavorn
