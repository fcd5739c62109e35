#pragma once

#include "services/connections/ConnectFlowParameters.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

class AppState;

// What the Vercel, Expo and Supabase sections tell the connection flow: a
// pasted token, the account's projects or apps as the list, and the
// product's link. The actions capture the product selected when the
// parameters were made; with none, a pick or an unlink does nothing.
namespace HostingSections {

ConnectFlowParameters vercel(AppState &state);
ConnectFlowParameters expo(AppState &state);
ConnectFlowParameters supabase(AppState &state);

// Expo's page of a project named "@owner/slug", with `path` after it;
// nothing unless the name has exactly two parts.
std::optional<QUrl> expoURL(const QString &fullName, const QString &path);

} // namespace HostingSections

} // namespace tavorn
