#pragma once

#include "model/PageKind.h"
#include "model/PageStatus.h"
#include "model/TextRange.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// A ready-made section a page can take: a level-2 heading and a short
// template body. Every text is fixed.
struct PageModule
{
    QString id;
    QString title; // the heading text
    QString symbol; // the symbol image shown beside it
    QString detail; // one line on what goes in it
    QString body; // Markdown under the heading, ending in a line break

    bool operator==(const PageModule &) const = default;

    // "## <title>\n" followed by the body.
    QString markdown() const;
    // Whether the text already has this module's heading line.
    bool isPresent(const QString &text) const;

    // The first line "## <title>" (exactly two hashes, blanks or tabs after
    // them, the title to the letter, only blanks or tabs after it), from the
    // first "#" to the end of its trailing blanks, without the line break.
    static std::optional<TextRange> headingRange(const QString &title, const QString &text);

    // The modules offered for a page: a spec gets its phase's module, the
    // idea or spec list, then the general ones; other kinds their own list
    // and the general ones.
    static QList<PageModule> modules(PageKind kind, PageStatus status);
    // The first three of modules(): what an empty page suggests.
    static QList<PageModule> suggested(PageKind kind, PageStatus status);

    // Research, discovery, design and launched have one module each.
    static const QHash<PageStatus, QList<PageModule>> &phase();
    static const QList<PageModule> &idea();
    static const QList<PageModule> &spec();
    static const QList<PageModule> &decision();
    static const QList<PageModule> &version();
    static const QList<PageModule> &guide();
    static const QList<PageModule> &general();
};

} // namespace tavorn
