// The page search palette over 10,000 page summaries: the results for each
// keystroke of a typed query (the filter alone, and the palette redrawn), and
// the empty query that lists the most recent pages. TAVORN_BENCH_DETAIL
// prints each keystroke's time; TAVORN_BENCH_FILTER_ONLY skips the palette.
#include "pages/PageSearch.h"
#include "pages/PageSearchModel.h"
#include "support/Figures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

using namespace tavorn;

using tavorn::bench::medianMs;

namespace {

// The random seed is fixed, so every run of one build filters the same titles, areas and edit
// times and its figures can be compared. The ids are fresh each time, so nothing may depend on
// their values.
QList<PageSummary> samplePages(int count)
{
    // "Facturación" starts with the letters of the query typed in main, "factura", apart from
    // case, so every prefix of the query has titles to find.
    const QStringList words
        = {u"Pagos"_s,          u"Cuenta"_s,      u"Registro"_s,   u"Notificaciones"_s, u"Búsqueda"_s,    u"Diseño"_s,
           u"Exportación"_s,    u"Facturación"_s, u"Equipo"_s,     u"Permisos"_s,       u"Integración"_s, u"Informe"_s,
           u"Sincronización"_s, u"Móvil"_s,       u"Privacidad"_s, u"Suscripción"_s};
    const QStringList areas = {u"Pagos"_s, u"Cuenta"_s, u"Crecimiento"_s, u"Research"_s, u"Bocetos"_s};
    QRandomGenerator random(7);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QList<PageSummary> pages;
    pages.reserve(count);
    for (int i = 0; i < count; ++i) {
        PageSummary page;
        page.id = QUuid::createUuid();
        page.productID = QUuid::createUuid();
        // The index needs allCases() to hold at least four kinds.
        page.kind = PageKind::allCases()[i % 4];
        page.status = page.kind.initialStatus();
        // The three-argument arg fills %1 to %3 in one pass, then the second call puts the index
        // in %4, so no two titles are alike.
        page.title = u"%1 de %2 y %3 — versión %4"_s
                         .arg(words[random.bounded(words.size())], words[random.bounded(words.size())],
                              words[random.bounded(words.size())])
                         .arg(i);
        // Times scatter over about 347 days, out of step with the list's order, so finding the
        // most recent pages takes real work.
        page.editedAt = start.addSecs(random.bounded(30'000'000));
        // Pages come in groups of four kinds sharing a number: 476 to 479 would all get 120, but
        // 477 divides by three and stays without one.
        if (i % 3 != 0)
            page.number = i / 4 + 1;
        if (i % 2 == 0)
            page.area = areas[random.bounded(areas.size())];
        pages.append(page);
    }
    return pages;
}

} // namespace

int main(int argc, char *argv[])
{
    // QApplication picks its platform while it is constructed, so this has to come first. A
    // platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<PageSummary> pages = samplePages(10'000);
    const QString typed = u"factura"_s;

    // Every prefix of the typed query, as each keystroke leaves it.
    double worstFilter = 0;
    for (qsizetype length = 1; length <= typed.size(); ++length) {
        const QString query = typed.left(length);
        const double ms = medianMs(21, [&] { (void)PageSearchModel::results(pages, query); });
        worstFilter = std::max(worstFilter, ms);
        // The count comes from a further search outside the timed ones, so asking for detail
        // leaves the figures alone.
        if (qEnvironmentVariableIsSet("TAVORN_BENCH_DETAIL"))
            std::printf("  %s: %.3f ms, %lld results\n", qPrintable(query), ms,
                        qlonglong(PageSearchModel::results(pages, query).size()));
    }
    std::printf("pagesearch_filter_10000_worst_keystroke: %.3f ms\n", worstFilter);
    std::printf("pagesearch_filter_10000_code_query: %.3f ms\n",
                medianMs(21, [&] { (void)PageSearchModel::results(pages, u"s-120"_s); }));
    std::printf("pagesearch_filter_10000_empty_query: %.3f ms\n",
                medianMs(21, [&] { (void)PageSearchModel::results(pages, QString()); }));

    if (qEnvironmentVariableIsSet("TAVORN_BENCH_FILTER_ONLY"))
        return 0;
    // The palette itself: one typed character, filtered and the list redrawn.
    PageSearch palette(
        u"Ir a una página"_s, pages, [](const PageSummary &) {}, [] {});
    // The first layout and paint happen here, before any keystroke is timed.
    palette.show();
    QApplication::processEvents();
    std::vector<double> keystrokes;
    for (int round = 0; round < 7; ++round) {
        // Each round starts again from an empty field, outside the timer. Seven rounds of seven
        // letters give 49 samples.
        palette.field()->clear();
        for (const QChar c : typed) {
            QElapsedTimer timer;
            timer.start();
            // The key code is 0 because a line edit inserts the event's text, whatever the key.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(palette.field(), &press);
            // repaint() paints at once, where update() would leave the painting to the event loop,
            // after the timer is read.
            palette.repaint();
            keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    // With 49 sorted samples this is index 24, the middle one.
    tavorn::bench::print(u"pagesearch_palette_keystroke_10000"_s, keystrokes[keystrokes.size() / 2], "ms", {3});
    std::printf("pagesearch_palette_keystroke_10000_worst: %.3f ms\n", keystrokes.back());
    return 0;
}
