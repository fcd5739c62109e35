#pragma once

#include "editor/slash/SlashItem.h"

#include <QObject>

namespace tavorn {

// What the slash menu lists: the page's missing modules, then the fixed
// items, filtered by the text typed after the slash.
class SlashMenuModel final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString query() const { return m_query; }
    // Every assignment also highlights the first row.
    void setQuery(const QString &query);
    int selection() const { return m_selection; }
    void setSelection(int selection);
    QList<PageModule> modules() const { return m_modules; }
    void setModules(QList<PageModule> modules);

    // Computed on every call: modules first, then the fixed items, keeping
    // those whose title and keywords contain the folded query.
    QList<SlashItem> items() const;
    // Case and accents ignored, blanks and tabs trimmed at both ends.
    static QString fold(const QString &text);

    void choose(const SlashItem &item) { Q_EMIT chosen(item); }

Q_SIGNALS:
    void changed();
    void chosen(const SlashItem &item);

private:
    QString m_query;
    int m_selection = 0;
    QList<PageModule> m_modules;
};

} // namespace tavorn
