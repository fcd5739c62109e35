#pragma once

#include "model/LocalPage.h"
#include "model/PageKind.h"
#include "model/PageModule.h"
#include "model/PageStatus.h"
#include "model/PageSummary.h"
#include "model/Tint.h"
#include "ui/style/Theme.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class BacklinkIndex;

// What the details panel beside the editor shows for one page: its blocks in
// order, the property rows, the modules with whether the text has them, the
// relations by kind and the pages that link to it. Computed from the state
// and the page the editor hands over; the versions are DetailsPanelModel's.
struct DetailsPanelContent
{
    enum class Block { phase, tasks, comments, properties, modules, design, relations, backlinks, versions };

    struct Property
    {
        QString label;
        QString value;
        Tint color = Tint::pair(Theme::text);
        // The status glyph before the value ("Fase", "Estado").
        std::optional<PageStatus> status;
        // The value is the area link.
        bool isAreaLink = false;
        bool monospaced = false;
        bool operator==(const Property &) const = default;
    };

    struct Module
    {
        PageModule module;
        bool present = false;
        bool operator==(const Module &) const = default;
    };

    struct RelationGroup
    {
        PageKind kind;
        QString title;
        QList<PageSummary> pages;
        bool operator==(const RelationGroup &) const = default;
    };

    QList<Block> blocks;
    QList<Property> properties;
    QList<Module> modules;
    // Shown in place of the groups when nothing is related.
    std::optional<QString> relationHint;
    QList<RelationGroup> relationGroups;
    QList<PageSummary> backlinks;
    // The page's code for the design block, empty without a number.
    QString code;

    bool operator==(const DetailsPanelContent &) const = default;

    static inline const QString modulesNote = u"También con «/» o con clic derecho en el texto."_s;
    static inline const QString neverUploaded = u"Aparecerán cuando la página se suba a Supabase."_s;
    static inline const QString offline = u"Sin conexión: el historial está en Supabase."_s;
    static inline const QString loadFailure = u"No se pudo cargar el historial."_s;
    static inline const QString noVersions
        = u"Aún no hay versiones anteriores. Se guarda una como mucho cada 10 minutos."_s;

    // Everything but the modules' present marks, which follow the live text.
    // A panel that draws it again after every save passes its own
    // `backlinks` index, which reads again only the texts that changed.
    static DetailsPanelContent of(const AppState &state, const LocalPage &page, const QDateTime &now);
    static DetailsPanelContent of(const AppState &state, const LocalPage &page, const QDateTime &now,
                                  BacklinkIndex &backlinks);
    // The page's modules, marked present when `content` has their heading.
    static QList<Module> modulesFor(const LocalPage &page, const QString &content);
    // Which of `titles` stand as a level-2 heading line of `content`
    // ("## Title", the blanks around the title ignored): one pass over the
    // text, however many titles are asked for.
    static QList<bool> headingsAmong(QStringView content, const QStringList &titles);
    static QString relationHintFor(PageKind kind);
    // What the relation picker offers: the product's pages less this page
    // and those already related.
    static QList<PageSummary> pickerPages(const AppState &state, const QUuid &pageID);
};

} // namespace tavorn
