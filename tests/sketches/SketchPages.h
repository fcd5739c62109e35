/*
 * Stores the pages a sketch test starts from, writing them through the StateFixture it refers to,
 * which therefore has to outlive it. A test makes a spec with spec(), then passes it to add() once
 * per version. The content comes from drawn() for a finished sketch or placeholder() for one still
 * being drawn.
 */
#pragma once

#include "StateFixture.h"

namespace tavorn::test {

using namespace Qt::StringLiterals;

// Sketch version pages of a spec, written as the sketch job leaves them.
struct SketchPages
{
    StateFixture &f;
    Product product;

    static QString drawn(const QString &html, const QString &notes, const QStringList &pins)
    {
        return u"## Pantallas\n\n```html\n"_s + html + u"\n```\n\n## Notas de Tavorn\n\n"_s + notes
            + u"\n\n## Comentarios\n\n"_s + pins.join(u'\n') + u"\n"_s;
    }
    static QString placeholder() { return u"## Pantallas\n\nTavorn está dibujando…\n"_s; }

    // A version page of `spec`, edited `minutesAgo` before the clock's now.
    LocalPage add(const LocalPage &spec, int version, const QString &content, int minutesAgo = 60)
    {
        // A spec without a number is named by its title; number 7 at version 3 gives "Boceto · S-7
        // · v3".
        const QString code = spec.summary().code().value_or(spec.title);
        LocalPage page
            = f.addPage(product.id, PageKind::doc, u"Boceto · "_s + code + u" · v"_s + QString::number(version));
        page.area = u"Bocetos"_s;
        page.related = {spec.id};
        page.content = content;
        page.editedAt = f.clock.now().addSecs(-60 * minutesAgo);
        f.state.store()->put(page);
        return page;
    }

    LocalPage spec(const QString &title, std::optional<int> number)
    {
        LocalPage page = f.addPage(product.id, PageKind::spec, title);
        page.number = number;
        f.state.store()->put(page);
        return page;
    }
};

} // namespace tavorn::test
