#pragma once

#include <QString>

#include <optional>

namespace tavorn {

// The window that asks for the folder of a product's code (folders only).
namespace RepoFolderPanel {

// Opens at `start` when given; nothing when the person cancels.
std::optional<QString> choose(const std::optional<QString> &start);

} // namespace RepoFolderPanel

} // namespace tavorn
