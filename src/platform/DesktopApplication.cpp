/*
 * Looks up an installed application by name through GIO and starts it by its id. Only the id is
 * kept in between, so launch() loads the entry afresh and returns false if it has gone.
 */
#include "platform/DesktopApplication.h"

#include <gio/gdesktopappinfo.h>

#include <memory>

namespace tavorn {

namespace {

struct ObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
using DesktopInfo = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;

struct ListFree
{
    // The caller owns both the list and a reference to each entry, so both are released.
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};

struct StringFree
{
    void operator()(gchar *text) const { g_free(text); }
};

} // namespace

std::optional<DesktopApplication> DesktopApplication::named(const QString &name)
{
    const std::unique_ptr<GList, ListFree> all(g_app_info_get_all());
    for (GList *entry = all.get(); entry; entry = entry->next) {
        auto *info = G_APP_INFO(entry->data);
        if (!G_IS_DESKTOP_APP_INFO(info) || !g_app_info_should_show(info))
            continue;
        // Reads the raw key, because GIO's usual name getter may return a translation and the
        // match would then depend on the desktop's language.
        const std::unique_ptr<gchar, StringFree> entryName(
            g_desktop_app_info_get_string(G_DESKTOP_APP_INFO(info), G_KEY_FILE_DESKTOP_KEY_NAME));
        if (!entryName || QString::fromUtf8(entryName.get()) != name)
            continue;
        // Without an id launch() could not find the entry again, so the search goes on.
        if (const char *id = g_app_info_get_id(info))
            return DesktopApplication(QString::fromUtf8(id));
    }
    return std::nullopt;
}

bool DesktopApplication::launch() const
{
    const DesktopInfo info(g_desktop_app_info_new(m_id.toUtf8().constData()));
    if (!info)
        return false;
    GError *error = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error);
    if (error)
        g_error_free(error);
    return launched;
}

} // namespace tavorn
