#pragma once

// For the workshop's tests: a product whose seventh spec, "Exportar a CSV",
// is in design, and a clone of acme/app; on the local backend with the real
// Claude Code program, or on a local state alone.

#include "ClaudeFixture.h"
#include "GitRepositories.h"
#include "SessionFixture.h"
#include "StateFixture.h"
#include "ai/AIState.h"

#include <QStandardPaths>

namespace tavorn::test {

// Signed in to the local backend, the real program signed in too.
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
        ClaudeFixture::startSession(f);
    }

    // Where the spec's work is checked out apart from the clone.
    QString worktree() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Tavorn/worktrees/"_s
            + f.product.id.toString(QUuid::WithoutBraces).toUpper() + u"/tavorn-s-7-exportar-a-csv"_s;
    }
};

// "Alfa" on a state of its own, with Claude Code found but signed out: a
// job that reaches the runner ends there.
struct LocalSpecInDesign
{
    GitRepositories repos;
    StateFixture f;
    Product product = f.openWithProduct();
    LocalPage spec = addSpec(u"Exportar a CSV"_s, 7);
    QString clone = repos.home() + u"/code/app"_s;

    LocalSpecInDesign()
    {
        repos.makeRemote(u"acme/app"_s);
        QDir(clone).removeRecursively();
        repos.clone(u"acme/app"_s, clone);
        f.state.ai().setClaudeStatus(ClaudeCode::Status{u"/usr/bin/claude"_s, std::nullopt, false, {}, {}});
    }

    // Another spec of the product, in design.
    LocalPage addSpec(const QString &title, std::optional<int> number, const QString &content = {})
    {
        LocalPage page = f.addPage(product.id, PageKind::spec, title);
        page.number = number;
        page.status = PageStatus::design;
        page.content = content;
        f.state.store()->put(page);
        return page;
    }
};

} // namespace tavorn::test
