// Listing the sketches of a product of 5,000 pages (1,000 specs, 600 of them
// sketched in one to three versions, the rest docs and decisions), as the
// sketches tab and the gallery do on every redraw: every sketch, and the
// sketched specs with their latest version. Medians of repeated runs; the
// aim is 2 ms for each.
#include "StateFixture.h"
#include "support/Figures.h"

#include "sketches/SketchesState.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using namespace tavorn;

using tavorn::bench::medianMs;
using tavorn::bench::print;

namespace {

constexpr int runs = 101;
constexpr int pageCount = 5000;
constexpr int specCount = 1000;
constexpr int sketchedSpecCount = 600;
const QDateTime now = QDateTime::fromMSecsSinceEpoch(1716206400000LL, Qt::UTC);

int addPages(test::StateFixture &f, const QUuid &productID)
{
    int added = 0;
    const auto put = [&](LocalPage page) {
        f.state.store()->put(page);
        ++added;
    };
    QList<LocalPage> specs;
    for (int i = 0; i < specCount; ++i) {
        LocalPage spec = f.addPage(productID, PageKind::spec, u"Pantalla de pago %1"_s.arg(i));
        spec.number = i + 1;
        spec.area = u"Área %1"_s.arg(i % 9);
        spec.content = u"# Pago\n\nTexto de la spec.\n"_s;
        put(spec);
        specs.append(spec);
    }
    for (int i = 0; i < sketchedSpecCount; ++i) {
        const LocalPage &spec = specs.at(i);
        for (int version = 1; version <= 1 + i % 3; ++version) {
            LocalPage sketch = f.addPage(productID, PageKind::doc,
                                         SketchesState::sketchPrefix + u"S-%1 · v%2"_s.arg(i + 1).arg(version));
            sketch.area = AppState::sketchArea;
            sketch.related = {spec.id};
            sketch.editedAt = now.addSecs(-37 * i - version);
            sketch.content = u"## Pantallas\n\n```html\n<html><body>Hola</body></html>\n```\n"_s;
            put(sketch);
        }
    }
    for (int i = 0; added < pageCount; ++i) {
        LocalPage page = f.addPage(productID, i % 2 ? PageKind::decision : PageKind::doc, u"Página %1"_s.arg(i));
        page.area = i % 3 ? std::optional(u"Área %1"_s.arg(i % 9)) : std::nullopt;
        put(page);
    }
    return added;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::StateFixture f;
    f.clock.setNow(now);
    const Product product = f.openWithProduct(u"Tienda"_s);
    const int pages = addPages(f, product.id);

    qsizetype sink = 0;
    print(u"sketches, %1 pages"_s.arg(pages), medianMs(runs, [&] { sink += f.state.sketches().all().size(); }), "ms",
          {2});
    print(u"sketchedSpecs, %1 pages"_s.arg(pages),
          medianMs(runs, [&] { sink += f.state.sketches().sketchedSpecs().size(); }), "ms", {2});
    return sink > 0 ? 0 : 1;
}
