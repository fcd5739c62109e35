// The sketch gallery: one card per sketched spec, newest first, with its
// newest version's preview or a spinner, and a click that opens the spec on
// its sketches tab.
#include "AppearancePictures.h"
#include "SketchPages.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "pages/ListEmpty.h"
#include "sketches/SketchGalleryCard.h"
#include "sketches/SketchGalleryView.h"
#include "sketches/SketchWebView.h"
#include "sketches/SketchesState.h"
#include "ui/style/ScreenBar.h"

#include <QLabel>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// The body has no margin and one flat colour, which lets pictures() recognise a drawn page by a
// single pixel.
QString screen(const QString &title, const QString &colour)
{
    return u"<html><body style=\"margin:0;background:"_s + colour
        + u";font:28px sans-serif;color:#222\"><div style=\"padding:40px\"><h1>"_s + title
        + u"</h1><p>Una pantalla de la app con su texto.</p></div></body></html>"_s;
}

struct Fixture
{
    test::StateFixture f;
    // Has to come after f: its initializer keeps a reference to f and opens the product through
    // it.
    test::SketchPages sketches{f, f.openWithProduct(u"Alfa"_s)};
    Fixture() { f.clock.setNow(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC)); }
    AppState &state() { return f.state; }
};

// Turns the cards into texts such as "S-7 v3", so one comparison covers their order, the spec's
// code and the version shown.
QStringList codes(const SketchGalleryModel &model)
{
    QStringList codes;
    for (const SketchGalleryModel::Card &card : model.cards)
        codes.append(card.code + u" v"_s + QString::number(card.version));
    return codes;
}

} // namespace

class SketchGalleryTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutSketchesTheGalleryExplains()
    {
        Fixture x;
        // A spec page alone makes no card; it needs a sketch version.
        x.sketches.spec(u"Sin bocetos"_s, 1);
        SketchGalleryView view(x.state());
        QCOMPARE(view.findChild<ScreenBar *>()->title(), u"Bocetos"_s);
        auto *empty = view.findChild<ListEmpty *>();
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"Aún no hay bocetos"_s);
        QCOMPARE(empty->detail(),
                 u"Abre una spec y ve a su pestaña «Bocetos».\nAquí verás juntos los de todo el producto."_s);
    }

    void oneCardPerSpecNewestFirst()
    {
        Fixture x;
        const LocalPage pay = x.sketches.spec(u"Pago"_s, 7);
        const LocalPage login = x.sketches.spec(u"Entrada"_s, 3);
        // Ages in minutes: S-7 has versions from 300, 200 and 100 ago, S-3 one from 150 ago. The
        // newest of each spec decides, so 100 puts S-7 first although its other versions are older
        // than S-3's.
        x.sketches.add(pay, 1, test::SketchPages::drawn(screen(u"v1"_s, u"#fff"_s), u"- n"_s, {}), 300);
        x.sketches.add(pay, 2, test::SketchPages::drawn(screen(u"v2"_s, u"#fff"_s), u"- n"_s, {}), 200);
        x.sketches.add(pay, 3, test::SketchPages::drawn(screen(u"v3"_s, u"#fff"_s), u"- n"_s, {}), 100);
        x.sketches.add(login, 1, test::SketchPages::drawn(screen(u"e1"_s, u"#fff"_s), u"- n"_s, {}), 150);
        SketchGalleryModel model = SketchGalleryModel::of(x.state());
        QCOMPARE(codes(model), (QStringList{u"S-7 v3"_s, u"S-3 v1"_s}));
        QCOMPARE(model.cards[0].html, std::optional<QString>(screen(u"v3"_s, u"#fff"_s)));
        QCOMPARE(model.cards[0].help, u"Abrir los bocetos de S-7"_s);

        // The older spec gets a new version: it moves to the front.
        x.sketches.add(login, 2, test::SketchPages::placeholder(), 0);
        model = SketchGalleryModel::of(x.state());
        QCOMPARE(codes(model), (QStringList{u"S-3 v2"_s, u"S-7 v3"_s}));
        // The newest version counts even while it is only a placeholder; the card doesn't fall
        // back on the HTML of version 1.
        QVERIFY(!model.cards[0].html);

        SketchGalleryView view(x.state());
        view.resize(900, 600);
        view.show();
        const QList<SketchGalleryCard *> cards = view.cards();
        QCOMPARE(cards.size(), 2);
        QVERIFY(cards[0]->showsSpinner());
        // Waited for, because the preview need not be there as soon as the view is shown.
        QTRY_VERIFY(cards[1]->preview());
        QCOMPARE(cards[1]->findChild<QLabel *>(u"galleryVersion"_s)->text(), u"v3"_s);
        // Version 3 is 100 minutes old, and only the whole hours are told.
        QCOMPARE(cards[1]->findChild<QLabel *>(u"galleryWhen"_s)->text(), u"hace 1 hora"_s);

        // Its HTML written, the spinner gives way to the preview.
        LocalPage drawing = x.f.page(x.state().sketches().ofSpec(login.id).first().id);
        // Only the content changes. The edit time stays, so the card keeps its place at the front
        // and the two cards can still be told apart by index.
        drawing.content = test::SketchPages::drawn(screen(u"e2"_s, u"#fff"_s), u"- n"_s, {});
        x.f.state.store()->put(drawing);
        // The condition is evaluated again and again while events run, so it checks for an empty
        // list before indexing.
        QTRY_VERIFY(!view.cards().isEmpty() && view.cards()[0]->preview());
        // Compares pointers: the update of one card must leave the other's widget, and with it the
        // loaded preview, in place.
        QCOMPARE(view.cards()[1], cards[1]);

        // The click has two results: the spec becomes the selected page, and openSpecSketches()
        // names it so that its sketches tab is the one shown.
        view.cards()[1]->click();
        QTRY_COMPARE(x.state().selectedPageID(), std::optional<QUuid>(pay.id));
        QCOMPARE(x.state().openSpecSketches(), std::optional<QUuid>(pay.id));
    }

    void onlyCardsNearTheViewHavePreviews()
    {
        Fixture x;
        for (int i = 1; i <= 30; ++i) {
            const LocalPage spec = x.sketches.spec(u"Spec %1"_s.arg(i), i);
            // Spec i was sketched i minutes ago, so S-1 is the first card and S-30 the last, far
            // below a view 400 pixels high.
            x.sketches.add(spec, 1, test::SketchPages::drawn(screen(u"S-%1"_s.arg(i), u"#fff"_s), u"- n"_s, {}), i);
        }
        SketchGalleryView view(x.state());
        view.resize(700, 400);
        view.show();
        QTRY_VERIFY(view.cards().first()->preview());
        // Checked after the first card has its preview, so the view has already begun to load some
        // and has left this one out.
        QVERIFY(!view.cards().last()->preview());
    }

    void pictures_data() { test::appearanceRows(); }
    void pictures()
    {
        const test::PictureAppearance appearance;
        Fixture x;
        {
            // Kept in a block of its own so that this view is gone before the sketches are stored.
            SketchGalleryView empty(x.state());
            empty.resize(1000, 560);
            QVERIFY(appearance.save(empty, u"sketchgallery-empty"_s));
        }
        const QStringList colours{u"#fdf3e7"_s, u"#e8f4ec"_s, u"#eef0fb"_s};
        QHash<QUuid, QColor> backgrounds;
        for (int i = 0; i < 3; ++i) {
            const LocalPage spec = x.sketches.spec(u"Pantalla de pago número %1"_s.arg(i + 1), i + 4);
            // Remembered by spec id, because the cards are later visited in the gallery's order
            // and not in the order of this loop.
            backgrounds.insert(spec.id, QColor(colours[i]));
            x.sketches.add(spec, i + 1,
                           test::SketchPages::drawn(screen(u"Paso %1"_s.arg(i + 1), colours[i]), u"- n"_s, {}),
                           (i + 1) * 50);
        }
        const LocalPage drawing = x.sketches.spec(u"Ajustes"_s, 9);
        // At 400 minutes it is older than the three drawn sketches, at 50, 100 and 150, so the
        // spinner card comes last in the picture.
        x.sketches.add(drawing, 1, test::SketchPages::placeholder(), 400);
        SketchGalleryView view(x.state());
        view.resize(1000, 560);
        view.show();
        for (SketchGalleryCard *card : view.cards()) {
            // A placeholder has no HTML to preview, so waiting for one here would run into the
            // timeout.
            if (card->showsSpinner())
                continue;
            QTRY_VERIFY(card->preview());
            // The page's own background, once the engine has drawn it.
            QTRY_COMPARE_WITH_TIMEOUT(card->grab().toImage().pixelColor(card->width() / 2, 170),
                                      backgrounds.value(card->card().specID), 10000);
        }
        // Saved only after the drawn cards have shown their colours; an earlier grab could catch a
        // page still blank.
        QVERIFY(appearance.save(view, u"sketchgallery"_s));
    }
};

TAVORN_TEST_MAIN(SketchGalleryTest)

#include "tst_sketchgallery.moc"
