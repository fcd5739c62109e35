// Opening a store of 5,000 page files of about 2 KB, and the derived lists
// of a product with 1,000 of them. Medians over repeated runs, warm cache.
#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "platform/MemoryKeychain.h"
#include "support/Figures.h"
#include "support/SamplePage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;

using tavorn::bench::median;
using tavorn::bench::medianMs;
using tavorn::bench::print;

namespace {

constexpr int productCount = 5;
constexpr int pagesPerProduct = 1000;

// Builds page n of a product. Of each ten consecutive pages four are specs, two decisions, one a
// changelog and three docs, so a product of 1,000 has 400, 200, 100 and 300 of them.
LocalPage benchPage(const QUuid &product, int n, const QDateTime &now)
{
    static const PageKind kinds[]
        = {PageKind::spec,     PageKind::spec,      PageKind::spec, PageKind::spec, PageKind::decision,
           PageKind::decision, PageKind::changelog, PageKind::doc,  PageKind::doc,  PageKind::doc};
    static const PageStatus specStatuses[] = {PageStatus::research, PageStatus::discovery, PageStatus::concept_,
                                              PageStatus::design,   PageStatus::build,     PageStatus::launched};
    const PageKind kind = kinds[n % 10];
    // Specs cycle through the phases by n modulo 6. A changelog is published only if n is also a
    // multiple of 3: 6 and 36 are, 16 and 26 have no status. That makes 34 published versions per
    // product.
    const std::optional<PageStatus> status = kind == PageKind::spec ? std::optional<PageStatus>(specStatuses[n % 6])
        : kind == PageKind::changelog && n % 3 == 0                 ? std::optional<PageStatus>(PageStatus::published)
                                                                    : std::nullopt;
    // A higher number means an older page, one second apart.
    LocalPage page = LocalPage::newIn(product, std::nullopt, kind, n, status, QUuid::createUuid(), now.addSecs(-n));
    page.title = kind == PageKind::changelog ? u"Versión 1.%1"_s.arg(n) : u"Página %1"_s.arg(n);
    page.slug = u"pagina-%1"_s.arg(n);
    page.content = bench::shortPage(n);
    page.number = n;
    page.area = u"Área %1"_s.arg(n % 12);
    // Overrides what newIn set, so the page is stored as one without local changes and with an
    // edit time from the server.
    page.dirty = false;
    page.revision = 0;
    page.serverEditedAt = u"2024-05-01T10:00:00.123456+00:00"_s;
    return page;
}

} // namespace

int main(int argc, char *argv[])
{
    // Declared first, so the folder is removed only after the stores and the state that use it are
    // gone.
    QTemporaryDir home;
    // Both variables are set before the application object and the first store exist, so that
    // neither starts with the user's own folders.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config"_s).toUtf8());
    QCoreApplication app(argc, argv);

    const QUuid userID = QUuid::createUuid();
    QList<QUuid> products;
    {
        // The inner block destroys this store before the measurement, so each timed opening builds
        // its own from what was written under the same user.
        LocalStore store(userID);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<Product> list;
        for (int p = 0; p < productCount; ++p) {
            Product product;
            product.id = QUuid::createUuid();
            product.workspaceID = userID;
            product.name = u"Producto %1"_s.arg(p);
            product.slug = u"producto-%1"_s.arg(p);
            product.icon = u"🚀"_s;
            list.append(product);
            products.append(product.id);
            for (int n = 1; n <= pagesPerProduct; ++n)
                store.put(benchPage(product.id, n, now));
        }
        store.setProducts(list);
    }

    std::unique_ptr<LocalStore> opened;
    // The new store is built before the assignment destroys the previous one, so from the second
    // run on a sample also includes that release, and two stores exist for a moment. The last one
    // is kept for the lists below.
    const double openMs = medianMs(15, [&] { opened = std::make_unique<LocalStore>(userID); });
    // Guards the figure: an opening that found fewer pages would look faster than it is.
    if (opened->pages().size() != productCount * pagesPerProduct) {
        std::fprintf(stderr, "opened %lld pages\n", qlonglong(opened->pages().size()));
        return 1;
    }
    print("localstore_open_5000_pages", openMs, "ms");

    UserDefaults defaults(home.path() + u"/config/bench.json"_s);
    MemoryKeychain keychain;
    // The defaults and the keychain are declared before the state, so they outlive it.
    AppState state(nullptr, Clock::system(), defaults, keychain);
    state.setStore(std::move(opened));
    // Selects one product of the five, which gives the lists below their 1,000 pages; only the
    // last measurement is meant to span all 5,000.
    state.setSelectedProductID(products.first());
    // Areas repeat every 12 pages, so 84 of the product's pages carry this one: 3, 15 and so on up
    // to 999.
    const QString area = u"Área 3"_s;
    constexpr int runs = 51;
    // Collects a number from each result so the calls are not idle work; a total of zero makes the
    // program fail.
    size_t sink = 0;
    print("derived_pages_1000", medianMs(runs, [&] { sink += state.pages().size(); }), "ms");
    print("derived_tree_1000", medianMs(runs, [&] { sink += state.tree().size(); }), "ms");
    print("derived_areas_1000", medianMs(runs, [&] { sink += state.areas().size(); }), "ms");
    print("derived_area_pages_1000", medianMs(runs, [&] { sink += state.areaPages(area).size(); }), "ms");
    print("derived_ideas_1000", medianMs(runs, [&] { sink += state.ideas().size(); }), "ms");
    print("derived_versions_1000", medianMs(runs, [&] { sink += state.versions().size(); }), "ms");
    print("derived_live_version_1000", medianMs(runs, [&] { sink += state.liveVersionID().has_value(); }), "ms");
    print("derived_all_pages_5000", medianMs(runs, [&] { sink += state.allPages().size(); }), "ms");
    return sink == 0 ? 1 : 0;
}
