// What the product home computes on each redraw for a product with 2,000
// pages (specs in every phase, some with open questions, decisions,
// versions and guides), a repository with 500 recent commits and 200
// production events (deployments, builds, submissions, updates) since the
// visit began: the whole view model, and the summary since the last visit
// alone. Medians of repeated runs; the aim is 5 ms for the whole model.
#include "StateFixture.h"
#include "home/ProductHomeModel.h"
#include "home/VisitsState.h"
#include "services/production/ProductionState.h"
#include "support/Figures.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using namespace tavorn;

using tavorn::bench::medianMs;
using tavorn::bench::print;

namespace {

constexpr int runs = 101;
// A fixed instant instead of the system time, so that ages and dates in the data are the same on
// each run.
const QDateTime now = QDateTime::fromMSecsSinceEpoch(1716206400000LL, Qt::UTC);

// Builds the production data around the start of the visit. Each commit and event gets a time from
// 1 to 500 seconds after mark, so all of them fall between the visit's start and now, and the
// summary has to consider them.
ProductionSnapshot snapshot(const QDateTime &mark)
{
    ProductionSnapshot snapshot;
    snapshot.fetchedAt = now;
    GitHubState gitHub;
    gitHub.repo = u"octo/tienda"_s;
    for (int i = 0; i < 500; ++i) {
        GitHubCommit commit;
        // The index in hexadecimal, padded with zeros to 40 digits: commit 255 ends in 0ff. This
        // keeps the hashes distinct.
        commit.sha = u"%1"_s.arg(i, 40, 16, QChar(u'0'));
        // Two of three messages have a body and a number in parentheses. Halving the index makes
        // some commits share that number: 4 and 5 both get 1002, while 3 gets the plain text.
        commit.message = i % 3 ? u"Arregla el pago %1 (#%2)\n\ncon detalle"_s.arg(i).arg(1000 + i / 2)
                               : u"Cambia el texto %1"_s.arg(i);
        commit.hasGitAuthor = true;
        // Counts down from 500 s to 1 s after mark, so the list runs from newest to oldest.
        commit.gitAuthorDate = mark.addSecs(500 - i);
        gitHub.commits.append(commit);
    }
    snapshot.gitHub = gitHub;

    VercelState vercel{u"tienda-web"_s, {}};
    for (int i = 0; i < 100; ++i) {
        VercelDeployment deployment;
        deployment.uid = u"dpl_%1"_s.arg(i);
        deployment.created = double(mark.addSecs(100 - i).toMSecsSinceEpoch());
        // Multiples of 7 fail, which gives 15 failed deployments out of 100.
        deployment.state = i % 7 == 0 ? u"ERROR"_s : u"READY"_s;
        vercel.deployments.append(deployment);
    }
    snapshot.vercel = vercel;

    ExpoState expo;
    expo.app = u"@octo/tienda"_s;
    for (int i = 0; i < 50; ++i) {
        expo.builds.append(ExpoBuild{u"b%1"_s.arg(i), i % 2 ? u"IOS"_s : u"ANDROID"_s,
                                     i % 5 ? u"FINISHED"_s : u"ERRORED"_s, u"2.%1.0"_s.arg(i), QString::number(i),
                                     u"production"_s, u"STORE"_s, mark.addSecs(60 + i), mark.addSecs(120 + i),
                                     u"Arregla el pago"_s});
    }
    // These 25 submissions and 25 updates complete the 200 events, after 100 deployments and 50
    // builds.
    for (int i = 0; i < 25; ++i) {
        // Submission i repeats the platform, version and build number of build i, so the two can
        // be matched: number 3 is IOS, 2.3.0 in both lists.
        expo.submissions.append(ExpoSubmission{u"s%1"_s.arg(i), i % 2 ? u"IOS"_s : u"ANDROID"_s, u"FINISHED"_s,
                                               mark.addSecs(60 + i), mark.addSecs(90 + i),
                                               ExpoSubmission::Built{u"2.%1.0"_s.arg(i), QString::number(i)}});
        // Consecutive updates share a group: 0 and 1 are in g0, 2 and 3 in g1, and 24 is alone in
        // g12.
        expo.updates.append(ExpoUpdate{u"u%1"_s.arg(i), u"OTA %1"_s.arg(i), mark.addSecs(30 + i), u"ios"_s,
                                       u"g%1"_s.arg(i / 2), u"production"_s, u"1.0"_s});
    }
    snapshot.expo = expo;
    return snapshot;
}

// Fills the product with 800 specs and 400 each of decisions, changelogs and docs, chosen by the
// index modulo 5, so the mix is the same on each run.
void addPages(test::StateFixture &f, const QUuid &productID)
{
    const QList<PageStatus> phases{PageStatus::research, PageStatus::discovery, PageStatus::concept_,
                                   PageStatus::design,   PageStatus::build,     PageStatus::launched};
    for (int i = 0; i < 2000; ++i) {
        const PageKind kind = i % 5 == 0 ? PageKind::decision
            : i % 5 == 1                 ? PageKind::changelog
            : i % 5 == 2                 ? PageKind::doc
                                         : PageKind::spec;
        LocalPage page = f.addPage(productID, kind, u"Página %1"_s.arg(i));
        page.number = i;
        // Pages get older by 37 s each. The visit starts 7,200 s before now, so pages 0 to 194
        // carry an edit time after it (194 × 37 = 7,178) and the rest an earlier one.
        page.editedAt = now.addSecs(-37 * i);
        page.area = i % 4 ? std::optional(u"Área %1"_s.arg(i % 9)) : std::nullopt;
        if (kind == PageKind::spec) {
            // Specs have indexes ending in 3, 4, 8 or 9; since 5 and 6 share no factor, they still
            // reach all six phases.
            page.status = phases[i % phases.size()];
            // Each spec has two unticked questions and one ticked under the questions heading,
            // plus an unticked item under another heading, so a plain count of checkboxes would
            // give a different number.
            page.content = u"# Pago %1\n\nTexto de la spec con algo de contenido.\n\n## Preguntas abiertas\n"
                           "- [ ] ¿Qué pasa si falla?\n- [x] Ya resuelta\n- [ ] ¿Y en otro país?\n\n## Notas\n"
                           "- [ ] no cuenta\n"_s.arg(i);
        } else if (kind == PageKind::decision) {
            page.status = i % 2 ? PageStatus::proposed : PageStatus::accepted;
        } else if (kind == PageKind::changelog) {
            page.status = i % 3 ? PageStatus::published : PageStatus::draft;
        }
        // page is a copy, so the changes above reach the store only through this call.
        f.state.store()->put(page);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::StateFixture f;
    // The clock goes back two hours before the product is opened and the visit begins; it moves to
    // now only after mark is read. Setting it forward earlier would leave no time between the
    // visit's start and the events.
    f.clock.setNow(now.addSecs(-7200));
    Product product = f.openWithProduct(u"Tienda"_s);
    product.githubRepo = u"octo/tienda"_s;
    f.state.store()->setProducts({product});
    addPages(f, product.id);
    f.state.visits().beginVisit(product.id);
    const QDateTime mark = f.clock.now();
    f.clock.setNow(now);
    ProductionState::SnapshotByProduct all;
    all.insert(product.id, snapshot(mark));
    f.state.production().setProduction(all);

    // Adds up the result sizes so that the measured calls have a use, and makes the program fail
    // if they yielded nothing.
    qsizetype sink = 0;
    print(u"home view model, 2000 pages, 500 commits, 200 events"_s,
          medianMs(runs, [&] { sink += ProductHomeModel::of(f.state).cards.size(); }), "ms", {5});
    print(u"since last visit, 2000 pages, 500 commits, 200 events"_s,
          medianMs(runs, [&] { sink += f.state.visits().sinceLastVisit().size(); }), "ms");
    return sink > 0 ? 0 : 1;
}
