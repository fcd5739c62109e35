#pragma once

#include "agents/DocumentingAgent.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

// The texts with which the maker hands the documenting of a product to
// another AI: the request it gets, where to paste it, and the command that
// brings the code to this computer.
namespace DocumentRequest {

// Which kinds of page the request asks for.
struct Choices
{
    bool specs = true;
    bool guides = true;
    bool decisions = true;
};

// The request, one line feed between lines, none after the last; "mi
// producto" without a product.
QString prompt(const std::optional<QString> &productName, Choices choices);

// How to hand the request to `agent`; "tu producto" without a product.
QString openHint(DocumentingAgent agent, const std::optional<QString> &productName);

// "git clone <web>/<owner>/<name>", only for a repository name that passes
// the repository rule: the text is pasted into a terminal.
std::optional<QString> cloneCommand(const std::optional<QString> &repository, const QUrl &gitHubWeb);

// The help of an option chip: "No pedir …" while on, "Pedir también …" off.
QString chipToolTip(const QString &title, bool on);

} // namespace DocumentRequest

} // namespace tavorn
