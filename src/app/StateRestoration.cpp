/*
 * Keeps the window geometry and the open product and page in the user defaults. Geometry is read
 * in the constructor and written when the window closes. The selection is written on its change
 * signals while the session is ready, and read back by restoreSelection().
 */
#include "app/StateRestoration.h"

#include "app/AppState.h"
#include "app/AppWindow.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

std::optional<QUuid> storedID(const UserDefaults &defaults, const QString &key)
{
    const std::optional<QString> text = defaults.string(key);
    return text ? Uuid::parse(*text) : std::nullopt;
}

void storeID(UserDefaults &defaults, const QString &key, const std::optional<QUuid> &id)
{
    // No id removes the key, so the next run finds nothing instead of an old selection.
    if (id)
        defaults.setValue(key, Uuid::lower(*id));
    else
        defaults.remove(key);
}

} // namespace

StateRestoration::StateRestoration(AppWindow &window, AppState &state)
    : QObject(&window), m_window(window), m_state(state)
{
    if (const std::optional<QString> stored = m_state.defaults().string(geometryKey))
        m_window.restoreGeometry(QByteArray::fromBase64(stored->toLatin1()));
    connect(&m_window, &AppWindow::closed, this, &StateRestoration::saveGeometry);
    connect(&m_state, &AppState::selectedProductIDChanged, this, &StateRestoration::saveSelection);
    connect(&m_state, &AppState::selectedPageIDChanged, this, &StateRestoration::saveSelection);
}

void StateRestoration::restoreSelection()
{
    const UserDefaults &defaults = m_state.defaults();
    const std::optional<QUuid> product = storedID(defaults, productKey);
    // A stored page is restored only along with a product.
    if (!product)
        return;
    // The setters can trigger saveSelection(). Without the flag, setting the product could store a
    // page that is still unset and remove pageKey before it is read below.
    m_restoring = true;
    m_state.setSelectedProductID(product);
    m_state.setSelectedPageID(storedID(defaults, pageKey));
    m_restoring = false;
}

void StateRestoration::saveGeometry()
{
    m_state.defaults().setValue(geometryKey, QString::fromLatin1(m_window.saveGeometry().toBase64()));
}

void StateRestoration::saveSelection()
{
    // Signing out clears the selection: what was open before stays for the
    // next run of the same user, whose store decides whether it is there.
    if (m_restoring || m_state.phase() != AppState::Phase::ready)
        return;
    storeID(m_state.defaults(), productKey, m_state.selectedProductID());
    storeID(m_state.defaults(), pageKey, m_state.selectedPageID());
}

} // namespace tavorn
