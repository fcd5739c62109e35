#pragma once

#include "design/FigmaRecords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

// The answers of Figma's REST API as FigmaClient reads them: strict on the
// members Tavorn uses, blind to every other one. Each throws
// Json::DecodeError for an answer that does not read.
namespace FigmaAnswers {

// GET me: the account's handle.
QString me(const QByteArray &body);

// GET files/<key>?depth=3, with its frames collected: a page's FRAME,
// COMPONENT and COMPONENT_SET nodes, looked for inside SECTION nodes too but
// never inside a frame or any other node; pages without frames left out.
FigmaFile file(const QString &key, const QByteArray &body);

// GET images/<key>: the ids whose value is an address; null and texts that
// are no address are left out.
QHash<QString, QUrl> images(const QByteArray &body);

// GET files/<key>/comments, in the answer's order: one bad comment fails
// the whole list.
QList<FigmaComment> comments(const QByteArray &body);

// GET files/<key>/versions?page_size=1: the first version, if any.
std::optional<FigmaVersion> firstVersion(const QByteArray &body);

} // namespace FigmaAnswers

} // namespace tavorn
