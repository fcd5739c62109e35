/*
 * Reads page templates from the local store, and saves or deletes them in a backend table first,
 * changing the store only once the backend call has succeeded. Both operations are coroutines that
 * may outlive the app state, so after waiting they check a QPointer before using it again. Saving
 * throws its failures to the caller, while deleting turns them into an error message.
 */
#include "pages/PageTemplates.h"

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

const QString templatesTable = u"page_templates"_s;

} // namespace

PageTemplates::PageTemplates(AppState &state) : m_state(state)
{ }

QList<PageTemplate> PageTemplates::templates() const
{
    // Without an open store there are simply no templates.
    return m_state.store() ? m_state.store()->templates() : QList<PageTemplate>{};
}

QList<PageTemplate> PageTemplates::templates(PageKind kind, bool idea) const
{
    QList<PageTemplate> result;
    for (const PageTemplate &candidate : templates()) {
        if (candidate.kind == kind && candidate.idea == idea)
            result.append(candidate);
    }
    return result;
}

QCoro::Task<void> PageTemplates::saveTemplate(QUuid pageID, QString name)
{
    // Locals live in the coroutine frame, whereas this object may be destroyed during a wait. The
    // reference may be used after a co_await only once self has been checked.
    AppState &state = m_state;
    QPointer<AppState> self(&state);
    const CancellationToken session = state.sessionScope();
    // Flushing comes before the page is read, so the template gets the latest edits as its
    // content.
    co_await state.flushAll();
    if (!self || session.isCancelled())
        co_return;
    // The product is looked up only when the page exists, so testing product below also covers a
    // missing page, and page can be dereferenced after it.
    const auto page = state.localPage(pageID);
    const auto product = page ? state.productInStore(page->productID) : std::nullopt;
    SupabaseClient *client = state.client();
    if (!client || !product)
        throw SupabaseError::notConfigured();
    QJsonObject values{{u"workspace_id"_s, Uuid::lower(product->workspaceID)},
                       {u"name"_s, name},
                       {u"kind"_s, page->kind.rawValue()},
                       {u"idea"_s, page->status.isIdea()},
                       {u"content"_s, page->content}};
    const QJsonObject row = co_await needingConnection(u"Guardar una plantilla"_s,
                                                       client->insert(templatesTable, values, PageTemplate::columns));
    const PageTemplate saved = PageTemplate::fromJson(row);
    if (!self || session.isCancelled() || !state.store())
        co_return;
    // Read again: a sync may have replaced the list meanwhile.
    QList<PageTemplate> list = state.store()->templates();
    list.append(saved);
    // The new template was appended last, so the stable sort puts it after any others whose names
    // compare equal.
    std::stable_sort(list.begin(), list.end(), [](const PageTemplate &a, const PageTemplate &b) {
        return SpanishCollation::compare(a.name, b.name) < 0;
    });
    state.store()->setTemplates(list);
}

QCoro::Task<void> PageTemplates::deleteTemplate(QUuid templateID)
{
    AppState &state = m_state;
    SupabaseClient *client = state.client();
    if (!client || !state.store())
        co_return;
    QPointer<AppState> self(&state);
    const SupabaseClient::Query where{{u"id"_s, u"eq."_s + Uuid::lower(templateID)}};
    // The failure is carried out of the try block so that self is checked before the message is
    // set.
    std::optional<QString> failure;
    try {
        co_await client->remove(templatesTable, where);
    } catch (const std::exception &error) {
        failure = AppState::isOffline(error) ? u"Borrar una plantilla necesita conexión a internet."_s
                                             : u"No se pudo borrar la plantilla. "_s + messageOf(error);
    }
    if (!self)
        co_return;
    if (failure) {
        state.sheets().setErrorMessage(failure);
        co_return;
    }
    if (!state.store())
        co_return;
    // The list is read after the wait, so changes made meanwhile are kept; if the template is
    // already gone, nothing is removed.
    QList<PageTemplate> list = state.store()->templates();
    list.removeIf([&templateID](const PageTemplate &t) { return t.id == templateID; });
    state.store()->setTemplates(list);
}

} // namespace tavorn
