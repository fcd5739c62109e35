#pragma once

// For the workshop's tests on the real Claude Code program: a signed-in
// product whose seventh spec, "Exportar a CSV", is in design, and a clone of
// acme/app; the program is the real one, signed in.

#include "ClaudeFixture.h"
#include "GitRepositories.h"
#include "SessionFixture.h"
#include "ai/AIState.h"

#include <QStandardPaths>

namespace tavorn::test {

struct SpecInDesign
{
    GitRepositories repos;
    SessionFixture f;
    LocalPage spec;
    QString clone = repos.home() + u"/code/app"_s;

    SpecInDesign()
    {
        repos.makeRemote(u"acme/app"_s);
        QDir(clone).removeRecursively();
        repos.clone(u"acme/app"_s, clone);
        for (int n = 1; n < 7; ++n)
            f.server.writePage(
                SignedInBackend::newPage(f.product.id, u"Otra %1"_s.arg(n), {}, std::nullopt, n, PageKind::spec));
        spec = SignedInBackend::newPage(f.product.id, u"Exportar a CSV"_s, u"Exporta las filas."_s, std::nullopt, 7,
                                        PageKind::spec);
        spec.status = PageStatus::design;
        f.server.writePage(spec);
        f.start();
        f.state->setSelectedProductID(f.product.id);
        f.state->ai().setClaudeStatus(ClaudeFixture::signedIn());
    }

    // Where the spec's work is checked out apart from the clone.
    QString worktree() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Tavorn/worktrees/"_s
            + f.product.id.toString(QUuid::WithoutBraces).toUpper() + u"/tavorn-s-7-exportar-a-csv"_s;
    }
};

} // namespace tavorn::test
