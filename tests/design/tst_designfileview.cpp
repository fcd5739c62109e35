// The screen of one linked Figma file: what its header and content show for
// each state of the file and the account, the grid of frames built only
// where it is seen, the cards' counts and chips, and leaving the screen.
#include "AppearancePictures.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "app/SheetRequests.h"
#include "design/DesignFileView.h"
#include "design/DesignImage.h"
#include "design/DesignImageCache.h"
#include "design/DesignState.h"
#include "design/FigmaClient.h"
#include "design/FrameCard.h"
#include "design/FrameGrid.h"
#include "design/FrameGridLayout.h"
#include "design/SpecChips.h"
#include "services/connections/ConnectionsState.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

const QString key = u"AbC123defG"_s;

// Frame ids count from 1, so frame i has the id "1:i+1", and a file of 1000 ends at "1:1000".
// Frames beyond the given names are called "Pantalla N" with that same number.
FigmaFile fileOf(int frames, const QStringList &names = {})
{
    FigmaFile file;
    file.key = key;
    file.name = u"Pantallas"_s;
    file.version = u"1"_s;
    file.lastModified = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    FigmaPage page{u"0:1"_s, u"Página 1"_s, {}};
    for (int i = 0; i < frames; ++i) {
        const QString name = i < names.size() ? names[i] : u"Pantalla %1"_s.arg(i + 1);
        page.frames.append(FigmaFrame{u"1:%1"_s.arg(i + 1), name, 390, 844});
    }
    file.pages = {page};
    return file;
}

// A resolved comment differs from an open one only in having resolvedAt set. The frame id in
// clientMeta is what ties the comment to a card.
FigmaComment rootComment(const QString &id, const QString &frameID, bool resolved = false)
{
    FigmaComment comment;
    comment.id = id;
    comment.message = u"Texto"_s;
    comment.user.handle = u"luis"_s;
    comment.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    if (resolved)
        comment.resolvedAt = comment.createdAt;
    comment.clientMeta = FigmaComment::Meta{frameID, FigmaComment::Point{1, 2}};
    return comment;
}

// A store with one product, selected and linked to the file, but with no account and nothing
// loaded. Tests add those with login() and setFile(), so each one names the state it depends on.
struct Fixture
{
    test::StateFixture f;
    Product product;

    Fixture()
    {
        product = test::StateFixture::makeProduct(u"Alfa"_s);
        // The link's name differs from the "Pantallas" of fileOf(), so a title tells whether it
        // came from the link or from the loaded file.
        product.figmaFiles = {FigmaFileRef{key, u"Pantallas enlazadas"_s}};
        f.openStore({product});
        f.state.setSelectedProductID(product.id);
        // Noon is two hours after the change time that fileOf() gives and three after the creation
        // time in rootComment(), so both lie in the past on this clock.
        f.clock.setNow(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
    }
    AppState &state() { return f.state; }
    // A login name without a token is enough for the screen to treat the account as connected.
    void login() { f.state.connections().setFigmaLogin(u"ana"_s); }
    // Takes the state by value, so a test can keep its own copy, change it and set it again to
    // play a refresh.
    void setFile(DesignFileState file) { f.state.design().setDesign({{key, std::move(file)}}); }
};

} // namespace

class DesignFileViewTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theContentFollowsTheFileAndTheAccount_data()
    {
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("title");
        using C = DesignFileModel::Content;
        // The account comes first: without one the screen asks to connect even when a copy of the
        // file is there. The title still uses the name in that copy.
        QTest::addRow("no account, with a copy") << false << true << false << int(C::connect) << u"Pantallas"_s;
        QTest::addRow("no account, nothing") << false << false << false << int(C::connect) << u"Pantallas enlazadas"_s;
        QTest::addRow("error, no file") << true << false << true << int(C::error) << u"Pantallas enlazadas"_s;
        // A loaded file outranks an error, so a failed refresh leaves the grid in place. The error
        // fills the content only when there is no file to show.
        QTest::addRow("error with file") << true << true << true << int(C::grid) << u"Pantallas"_s;
        QTest::addRow("loaded") << true << true << false << int(C::grid) << u"Pantallas"_s;
        // Nothing marks the file as loading here. An account with neither file nor error is enough
        // for the loading content.
        QTest::addRow("first load") << true << false << false << int(C::loading) << u"Pantallas enlazadas"_s;
    }
    void theContentFollowsTheFileAndTheAccount()
    {
        QFETCH(bool, account);
        QFETCH(bool, file);
        QFETCH(bool, error);
        QFETCH(int, content);
        QFETCH(QString, title);
        Fixture x;
        if (account)
            x.login();
        DesignFileState state;
        if (file)
            state.file = fileOf(1);
        if (error)
            state.error = u"Sin conexión."_s;
        x.setFile(state);
        const DesignFileModel model = DesignFileModel::of(x.state(), key);
        QCOMPARE(int(model.content), content);
        QCOMPARE(model.title, title);
        // The line with the frame count appears exactly when there is a file, with or without an
        // account.
        QCOMPARE(model.subtitle.startsWith(u"1 marco · cambiado "_s), file);
        // Without a file the same words stand in all three cases: not connected, failed and
        // loading.
        if (!file)
            QCOMPARE(model.subtitle, u"Leyendo Figma…"_s);
    }

    void theNoticesAndTheirButtons()
    {
        Fixture x;
        // Built before any login, so the view starts on the notice that asks to connect. The same
        // view then has to follow the login and the error.
        DesignFileView view(x.state(), key);
        QCOMPARE(view.findChild<QLabel *>(u"noticeText"_s)->text(),
                 u"Conecta tu cuenta de Figma en este ordenador para ver este archivo."_s);
        view.findChild<StyledButton *>(u"noticeAction"_s)->click();
        // The button does not log in by itself; it asks the shared sheet requests to open the
        // connection sheet for Figma.
        QCOMPARE(x.state().sheets().connecting(), Service::figma);

        x.login();
        DesignFileState failed;
        failed.error = u"Figma no encuentra ese archivo. Comprueba el enlace."_s;
        x.setFile(failed);
        // The view catches up with the state from the event loop, so this waits. The button is
        // looked up again on each try, which keeps the test right even if the notice is rebuilt.
        QTRY_COMPARE(view.findChild<StyledButton *>(u"noticeAction"_s)->text(), u"Reintentar"_s);
        QCOMPARE(view.findChild<QLabel *>(u"noticeText"_s)->text(), *failed.error);
    }

    void theSubtitleNamesWhoChangedIt()
    {
        // fileOf() was changed at 10:00, so 13:00 gives "hace 3 horas". The time is passed in,
        // which makes the text independent of any clock.
        const QDateTime now(QDate(2024, 5, 1), QTime(13, 0), Qt::UTC);
        QCOMPARE(DesignFileModel::subtitleOf(fileOf(1), u"ana"_s, now), u"1 marco · cambiado hace 3 horas por ana"_s);
        // Without a known author the "por" part is left out whole. The noun follows the count: "1
        // marco", "3 marcos".
        QCOMPARE(DesignFileModel::subtitleOf(fileOf(3), std::nullopt, now), u"3 marcos · cambiado hace 3 horas"_s);
        QCOMPARE(DesignFileModel::countHelp(1), u"1 comentario sin resolver"_s);
        QCOMPARE(DesignFileModel::countHelp(4), u"4 comentarios sin resolver"_s);
    }

    void aChosenFrameIsShownLargeAndForgottenOnLeaving()
    {
        Fixture x;
        x.login();
        DesignFileState state;
        state.file = fileOf(2);
        x.setFile(state);
        {
            // The view lives in this inner block, so that its end, and not the end of the test, is
            // what clears the chosen frame checked after it.
            DesignFileView view(x.state(), key);
            view.resize(900, 700);
            view.show();
            QTRY_VERIFY(view.grid());
            QTRY_VERIFY(!view.grid()->cards().isEmpty());
            FrameCard *card = view.grid()->cards().first();
            // The id is copied before the click, because the click replaces the grid as content
            // and the card may not outlive that.
            const QString id = card->frame().id;
            QTest::mouseClick(card->findChild<QAbstractButton *>(), Qt::LeftButton);
            // The state holds the frame as soon as the click returns. The view's own model may
            // follow later, so the next check waits for it.
            QCOMPARE(x.state().designFrame(), id);
            QTRY_COMPARE(int(view.model().content), int(DesignFileModel::Content::frame));
            QVERIFY(FigmaClient::fileURL(key, x.state().designFrame()).toString().contains(u"node-id="_s));
            // Without a frame the address has no node-id part at all, so the link opens the file
            // and not a frame.
            QVERIFY(!FigmaClient::fileURL(key, std::nullopt).toString().contains(u"node-id"_s));
        }
        QVERIFY(!x.state().designFrame());

        // A frame chosen for the next screen (a panel tile) is kept.
        auto *view = new DesignFileView(x.state(), key);
        // No events run between this line and the delete, while above the view had already turned
        // to the chosen frame. Leaving must clear a frame this screen has shown, not one just set
        // for the screen that follows.
        x.state().setDesignFrame(u"1:2"_s);
        delete view;
        QCOMPARE(x.state().designFrame(), u"1:2"_s);
    }

    void aStaleFrameShowsTheGrid()
    {
        Fixture x;
        x.login();
        DesignFileState state;
        state.file = fileOf(2);
        x.setFile(state);
        // fileOf(2) has the frames 1:1 and 1:2, so this id points to none, as when a frame is gone
        // after a refresh. The model falls back to the grid instead of an empty frame screen.
        x.state().setDesignFrame(u"9:9"_s);
        QCOMPARE(int(DesignFileModel::of(x.state(), key).content), int(DesignFileModel::Content::grid));
    }

    // A file without frames says so where the grid would be, under the line
    // of a failed refresh when there is one.
    void aFileWithoutFramesSaysSo()
    {
        Fixture x;
        x.login();
        DesignFileState state;
        state.file = fileOf(0);
        // Drops the empty page too, so the file has no pages at all, a step further than a page
        // without frames.
        state.file->pages.clear();
        x.setFile(state);
        DesignFileView view(x.state(), key);
        view.resize(1000, 700);
        view.show();
        QTRY_VERIFY(view.grid());
        // Finds the label anew at each call, so no pointer is held while the grid changes. It
        // gives null when the label does not exist, which is why its existence is checked before
        // its visibility.
        const auto empty = [&view] { return view.grid()->findChild<QLabel *>(u"noFrames"_s); };
        QVERIFY(empty());
        QTRY_VERIFY(empty()->isVisible());
        QCOMPARE(empty()->text(), u"Este archivo no tiene marcos."_s);
        // With no error line the label begins right at the grid's margin, where the grid's content
        // would start.
        QCOMPARE(empty()->geometry().top(), FrameGridLayout::margin);

        state.error = u"Sin conexión."_s;
        x.setFile(state);
        // The place of the error line is known only once the grid has taken in the new state.
        // Comparing positions before that would measure the old layout.
        QTRY_VERIFY(!view.grid()->gridLayout().errorLine.isEmpty());
        QTRY_VERIFY(empty()->isVisible());
        QVERIFY(empty()->geometry().top() > view.grid()->gridLayout().errorLine.bottom());
        state.error.reset();
        state.file = fileOf(2);
        x.setFile(state);
        QTRY_COMPARE(view.grid()->cards().size(), 2);
        // The label is hidden and not deleted: empty() still has to find it here. The wait for the
        // two cards above ensures that the grid has already changed.
        QVERIFY(!empty()->isVisible());
    }

    // A frame Figma gave no picture of says so once the load is over; while
    // it runs the picture may still come.
    void aFrameWithoutPictureSaysSoOnceLoaded()
    {
        Fixture x;
        x.login();
        DesignFileState state;
        state.file = fileOf(2);
        // Frame 1:1 has an address whose file does not exist, and 1:2 has no address. The first is
        // a picture that cannot be read, the second one that Figma never gave, and the words are
        // meant for the second alone.
        state.images = {{u"1:1"_s, QUrl::fromLocalFile(u"/nada/1.png"_s)}};
        x.setFile(state);
        // Set before the view is built, so that its cards never see the load as over before the
        // test ends it.
        x.state().design().setDesignLoading({key});
        DesignFileView view(x.state(), key);
        view.resize(1000, 700);
        view.show();
        // The grid may not exist on the first tries, so a missing one counts as zero cards instead
        // of being used through a null pointer.
        QTRY_COMPARE(view.grid() ? view.grid()->cards().size() : 0, 2);
        const auto words = [&view](const QString &id) {
            for (const FrameCard *card : view.grid()->cards()) {
                if (card->frame().id == id)
                    return card->picture()->placeholderText();
            }
            // A text that neither expected value equals, so a missing card fails the comparison
            // and cannot pass for a card without words.
            return u"no card"_s;
        };
        QCOMPARE(words(u"1:2"_s), QString());
        x.state().design().setDesignLoading({});
        QTRY_COMPARE(words(u"1:2"_s), u"Figma no tiene imagen de este marco"_s);
        // Still without words after the load, because it does have an address.
        QCOMPARE(words(u"1:1"_s), QString());
    }

    void theGridBuildsOnlyTheCardsInView()
    {
        Fixture x;
        x.login();
        DesignFileState state;
        state.file = fileOf(1000);
        x.setFile(state);
        DesignFileView view(x.state(), key);
        view.resize(1000, 700);
        view.show();
        QTRY_VERIFY(view.grid());
        FrameGrid *grid = view.grid();
        const int built = int(grid->cards().size());
        // Bounds and not an exact number, as the count depends on the sizes of the cards and the
        // view. Far below 1000 is what matters: the cost of opening a file must not grow with its
        // frames.
        QVERIFY(built > 0 && built < 80);
        // Moving the bar rebuilds the cards within this call, so the checks below need no wait.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QVERIFY(grid->cards().size() < 80);
        QStringList ids;
        for (const FrameCard *card : grid->cards())
            ids.append(card->frame().id);
        QVERIFY(ids.contains(u"1:1000"_s));
        // Cards that scroll out of view are let go. If they stayed, scrolling through the file
        // would end up building all thousand.
        QVERIFY(!ids.contains(u"1:1"_s));
    }

    void theGridLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("columnWidth");
        // Less than one column is left between the margins, yet the column keeps its least width
        // of 200 and does not shrink to fit.
        QTest::addRow("narrow: one column") << 200 << 1 << 200;
        // 56 is the two side margins of 28, and 414 is two columns of 200 with a gap of 14, the
        // narrowest width that holds two.
        QTest::addRow("two fit") << 56 + 414 << 2 << 200;
        // The width is 1318, which leaves 1262 between the margins. Four columns would be (1262 -
        // 42) / 4 = 305 wide, over the cap of 280, so there are five: (1262 - 56) / 5 = 241.2, cut
        // to 241. Six would fall below 200.
        QTest::addRow("wide: capped at 280") << 56 + 4 * 280 + 3 * 14 + 100 << 5 << 241;
    }
    void theGridLayout()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, columnWidth);
        // Two pages, with three cards and one card, given as card heights, and headers 17 high. In
        // five columns the first three share a row 130 high, so the second header starts at 28 +
        // 17 + 12 + 130 + 28 = 215. With fewer columns they wrap, and that sum no longer holds.
        const FrameGridLayout layout = FrameGridLayout::of(width, {{100, 130, 100}, {100}}, 17, 0);
        QCOMPARE(layout.columns, columns);
        QCOMPARE(layout.columnWidth, columnWidth);
        QCOMPARE(layout.headers.size(), 2);
        QCOMPARE(layout.cards.size(), 4);
        // A row is as tall as its tallest card; the next page starts below it.
        if (columns >= 3)
            QCOMPARE(layout.headers[1].rect.top(), 28 + 17 + 12 + 130 + 28);
        // The first cards start at 28 + 17 + 12 = 57, so a view that ends at 40 shows a header and
        // no card.
        QCOMPARE(layout.cardsIn(QRect(0, 0, width, 40)).size(), 0);
    }

    void cardsShowCountsAndCitedPages()
    {
        Fixture x;
        x.login();
        LocalPage spec = x.f.addPage(x.product.id, PageKind::spec, u"Pago"_s);
        // The page's kind and this number make the code S-7, which the first frame's name cites.
        // The changed copy has to be put back into the store, or the cards would not find it.
        spec.number = 7;
        x.f.state.store()->put(spec);
        DesignFileState state;
        state.file = fileOf(2, {u"S-7 · Pago"_s, u"Inicio"_s});
        // Frame 1:1 has one open and one resolved comment and so counts one. Frame 1:2 has only a
        // resolved one and counts none.
        state.comments
            = {rootComment(u"1"_s, u"1:1"_s), rootComment(u"2"_s, u"1:1"_s, true), rootComment(u"3"_s, u"1:2"_s, true)};
        x.setFile(state);

        // The cards are built on their own, without a view or grid, so the state has to be
        // complete before this line.
        FrameCard cited(x.state(), key, state.file->pages[0].frames[0]);
        QVERIFY(cited.hasChips());
        QCOMPARE(cited.findChild<QWidget *>(u"comments"_s)->toolTip(), u"1 comentario sin resolver"_s);
        const auto chips = cited.findChild<SpecChips *>();
        QCOMPARE(SpecChips::chipText(chips->pages()[0]), u"S-7 Pago"_s);
        QCOMPARE(SpecChips::chipHelp(chips->pages()[0]), u"Abrir S-7 en Tavorn"_s);
        chips->findChild<QAbstractButton *>()->click();
        // The chip leads to the page by changing the selection in the shared state, which may take
        // a turn of the event loop.
        QTRY_COMPARE(x.state().selectedPageID(), spec.id);

        FrameCard plain(x.state(), key, state.file->pages[0].frames[1]);
        QVERIFY(!plain.hasChips());
        // A count of zero builds no badge at all, rather than one that is empty or hidden.
        QVERIFY(!plain.findChild<QWidget *>(u"comments"_s));
        // The height depends only on whether there are chips, so it can be asked for without
        // building a card.
        QVERIFY(FrameCard::heightFor(false) < FrameCard::heightFor(true));
    }

    // The picture's frame is painted in parts, a plain fill inside; it looks
    // exactly like the whole rounded rectangle, in either appearance.
    void theFrameLooksLikeOneRoundedRectangle_data() { test::appearanceRows(); }
    void theFrameLooksLikeOneRoundedRectangle()
    {
        const test::PictureAppearance appearance;
        Fixture x;
        x.login();
        DesignFileState state;
        state.file = fileOf(1, {u"Inicio"_s});
        x.setFile(state);
        FrameCard card(x.state(), key, state.file->pages[0].frames[0]);
        card.resize(217, FrameCard::heightFor(false));
        // The card is never shown, so no layout pass comes by itself. Without this call its
        // children would not have their final sizes.
        card.layout()->activate();
        auto *frame = card.findChild<QAbstractButton *>();
        // The picture widget lies over the frame and would cover the fill that is compared.
        frame->findChild<DesignImage *>()->hide();
        QImage painted(frame->size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which render() paints by default.
        // That would fill the corners outside the curve, which stay transparent in the other
        // image.
        frame->render(&painted, {}, {}, QWidget::DrawChildren);

        QImage whole(frame->size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Theme::color(Theme::window));
        painter.setPen(QPen(Theme::color(Theme::border), 1));
        // Moving each edge in by half a pixel centres the one pixel pen on the pixels, so the
        // straight sides are sharp. The same border drawn on whole coordinates would be smeared
        // over two rows.
        painter.drawRoundedRect(QRectF(whole.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.end();
        // Compares every pixel with no tolerance, so the seams between the painted parts must not
        // differ even in antialiasing.
        QCOMPARE(painted, whole);
    }

    void figmaNamesArePlainText()
    {
        Fixture x;
        x.login();
        DesignFileState state;
        state.file = fileOf(1, {u"<b>Inicio</b>"_s});
        state.file->name = u"<i>Archivo</i>"_s;
        x.setFile(state);
        DesignFileView view(x.state(), key);
        QCOMPARE(view.findChild<QLabel *>(u"title"_s)->text(), u"<i>Archivo</i>"_s);
        // A QLabel left on its automatic format would take this name for rich text and show it in
        // italics without the tags.
        QCOMPARE(view.findChild<QLabel *>(u"title"_s)->textFormat(), Qt::PlainText);
        FrameCard card(x.state(), key, state.file->pages[0].frames[0]);
        for (const QLabel *label : card.findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // A tooltip has no text format to set, and Qt reads text that looks like HTML as rich
        // text. The name is therefore escaped there, unlike in the labels.
        QVERIFY(card.findChild<QAbstractButton *>()->toolTip().contains(u"&lt;b&gt;Inicio&lt;/b&gt;"_s));
    }

    void picture_data() { test::appearanceRows(); }
    void picture()
    {
        const test::PictureAppearance appearance;
        Fixture x;
        x.login();
        // Declared before the view, so the picture files are still there for as long as the view
        // lives.
        QTemporaryDir dir;
        DesignFileState state;
        state.file = fileOf(7, {u"S-7 · Pago"_s});
        state.lastVersionBy = u"ana"_s;
        state.comments = {rootComment(u"1"_s, u"1:1"_s), rootComment(u"2"_s, u"1:3"_s)};
        // Five of the seven frames get a picture, so the saved image shows both filled cards and
        // placeholders.
        for (int i = 1; i <= 5; ++i) {
            QImage picture(390, 844, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 50, 60, 230));
            const QString path = dir.filePath(u"%1.png"_s.arg(i));
            picture.save(path);
            state.images.insert(u"1:%1"_s.arg(i), QUrl::fromLocalFile(path));
        }
        LocalPage spec = x.f.addPage(x.product.id, PageKind::spec, u"Pago"_s);
        spec.number = 7;
        x.f.state.store()->put(spec);
        x.setFile(state);
        DesignFileView view(x.state(), key);
        view.resize(1000, 720);
        view.show();
        // Cards are what ask for the pictures. Waiting for the reads before any card exists would
        // find nothing to wait for and save a grid of placeholders.
        QTRY_VERIFY(view.grid() && !view.grid()->cards().isEmpty());
        DesignImageCache::shared().waitForReads();
        QVERIFY(appearance.save(view, u"designfile"_s));
    }
};

TAVORN_TEST_MAIN(DesignFileViewTest)
#include "tst_designfileview.moc"
