// The AI's comments on a page: the section of the details panel with its
// review place, and the dot on the page's row in the sidebar.
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "ai/PMJobRow.h"
#include "app/SheetRequests.h"
#include "model/PageLink.h"
#include "pm/PMCommentDot.h"
#include "pm/PMCommentsSection.h"
#include "pm/PMCommentsSectionModel.h"
#include "pm/PMState.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/WrappedText.h"
#include "ui/window/Sidebar.h"

#include <QLabel>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// Follows the comments in PMState and the job in AIState through PMCommentsSectionModel to the
// section that draws them, and the comments to the dot in the sidebar. The widget tests fill the
// state, build the widgets, click what is visible and read the state or the widgets again.
// CommentsFixture gives them two pages, one with comments and one without, so that a page's own
// data can be told from another's. The values are made by hand here, so no AI program has to
// answer.
PMComment comment(const QUuid &pageID, const QString &quote, const QString &body)
{
    // Each call makes a new id, so a test that needs the same comment again has to keep the
    // returned object, as CommentsFixture does in its list.
    return {QUuid::createUuid(), pageID, quote, body, u"2026-12-20T10:00:00+00:00"_s};
}

// Title and running are the parts the section's rules read, so only they vary. No origin is set,
// so a job made here is tied to no page and has no retry action.
PMJob job(const QString &title, bool running)
{
    PMJob made;
    made.title = title;
    made.step = u"Leyendo la página…"_s;
    made.running = running;
    return made;
}

// One product with two numbered specs; the first has two open comments.
struct CommentsFixture : StateFixture
{
    // Members are initialised in the order they are declared, and each needs the ones before it:
    // the pages take product.id and the comments take spec.id. Moving one up would read an id that
    // is not set yet.
    Product product = openWithProduct(u"Alfa"_s);
    // The numbers 2 and 5 give the pages the codes S-2 and S-5, which the tests use in job titles
    // and links.
    LocalPage spec = numbered(addPage(product.id, PageKind::spec, u"Exportar"_s), 2);
    LocalPage other = numbered(addPage(product.id, PageKind::spec, u"Pagos"_s, std::nullopt, 2), 5);
    // One comment has a quote and one has none, so both forms of a card are there by default.
    QList<PMComment> comments{
        comment(spec.id, u"Se exporta a CSV."_s, u"¿Qué pasa con las fechas? Di el formato."_s),
        comment(spec.id, QString(), u"Falta para quién es."_s),
    };

    // The map goes from page id to comments. The other page gets no entry, which has to read as no
    // comments.
    CommentsFixture() { state.pm().setPmComments({{spec.id, comments}}); }

    // Works on its own copy of the page, stores it again with the number and returns it, so that
    // the member and the store agree. It runs while the members are still being initialised and
    // may therefore use only the base class's state.
    LocalPage numbered(LocalPage page, int number)
    {
        page.number = number;
        state.store()->put(page);
        return page;
    }

    // A test that does not call this keeps the state in which Claude Code has not been looked up,
    // which is a different case from being signed out.
    void signInClaude(bool signedIn = true)
    {
        ClaudeCode::Status status;
        // A program that exits at once with a failure: the path is set, but no answer can come
        // from it.
        status.path = u"/bin/false"_s;
        status.loggedIn = signedIn;
        state.ai().setClaudeStatus(status);
    }
};

// findChildren also returns hidden widgets, so they are filtered here. isVisibleTo asks whether a
// child would show if root did, so the result does not depend on root being on screen.
template <typename T> QList<T *> visible(const QWidget &root, const QString &name)
{
    QList<T *> shown;
    for (T *child : root.findChildren<T *>(name)) {
        if (child->isVisibleTo(&root))
            shown.append(child);
    }
    return shown;
}

} // namespace

class PMCommentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A review runs when a running job's title begins "Revisar", whichever
    // page it reviews; any running job disables the button.
    void sectionFollowsTheCommentsAndTheJob_data()
    {
        QTest::addColumn<bool>("withComments");
        QTest::addColumn<int>("jobState"); // 0 none, 1 review of another page, 2 analysis, 3 review ended
        QTest::addColumn<int>("count"); // -1: no count
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("jobRow");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        const QString none = PMCommentsSectionModel::noComments;
        QTest::newRow("no comments") << false << 0 << -1 << none << false << u"Revisar con Tavorn"_s << true;
        QTest::newRow("two comments") << true << 0 << 2 << QString() << false << u"Revisar de nuevo"_s << true;
        QTest::newRow("another page reviewed")
            << false << 1 << -1 << u"Revisando…"_s << true << u"Revisar con Tavorn"_s << false;
        // The page is S-2 while the job's title names S-5, so the row and the disabled button come
        // from another page's review. With comments there is no line in their place.
        QTest::newRow("reviewed with comments")
            << true << 1 << 2 << QString() << true << u"Revisar de nuevo"_s << false;
        // This title does not begin "Revisar", so no row appears and the line stays, but the
        // running job still disables the button.
        QTest::newRow("an analysis running") << false << 2 << -1 << none << false << u"Revisar con Tavorn"_s << false;
        // Once the job has stopped without an error, the section is the same as with no job at
        // all.
        QTest::newRow("a review that ended") << false << 3 << -1 << none << false << u"Revisar con Tavorn"_s << true;
    }
    void sectionFollowsTheCommentsAndTheJob()
    {
        QFETCH(bool, withComments);
        QFETCH(int, jobState);
        CommentsFixture f;
        if (jobState == 1)
            f.state.ai().setPmJob(job(u"Revisar S-5"_s, true));
        else if (jobState == 2)
            f.state.ai().setPmJob(job(u"Riesgos y deuda"_s, true));
        else if (jobState == 3)
            f.state.ai().setPmJob(job(u"Revisar S-5"_s, false));
        // The choice of page decides whether there are comments: the fixture gives them to spec
        // only.
        const QUuid pageID = withComments ? f.spec.id : f.other.id;
        const PMCommentsSectionModel model = PMCommentsSectionModel::of(f.state, pageID);
        QFETCH(int, count);
        // The count is optional, and the table's -1 stands for the unset one.
        QCOMPARE(model.count ? int(*model.count) : -1, count);
        QTEST(model.emptyLine.value_or(QString()), "line");
        QTEST(model.showsJobRow, "jobRow");
        QTEST(model.reviewLabel, "label");
        QTEST(model.reviewEnabled, "enabled");

        // The second half checks that the widget shows what the model said. It is built after the
        // job was set, so it starts in that state.
        PMCommentsSection section(f.state, pageID);
        section.resize(272, 500);
        section.show();
        // In these rows the job row and the review button exclude each other: exactly one of them
        // is visible.
        QCOMPARE(visible<PMJobRow>(section, u"pmJobRow"_s).size(), model.showsJobRow ? 1 : 0);
        const QList<StyledButton *> review = visible<StyledButton>(section, u"reviewPage"_s);
        QCOMPARE(review.size(), model.showsJobRow ? 0 : 1);
        if (!review.isEmpty()) {
            QCOMPARE(review.first()->text(), model.reviewLabel);
            QCOMPARE(review.first()->isEnabled(), model.reviewEnabled);
        }
        QCOMPARE(visible<QWidget>(section, u"pmComment"_s).size(), withComments ? 2 : 0);
    }

    // A review that failed shows on its own page only: named, with its
    // error and "Reintentar", which asks for the same review again.
    void aFailedReviewStaysOnItsPage()
    {
        CommentsFixture f;
        f.signInClaude();
        AIState &ai = f.state.ai();
        int retried = 0;
        // The origin ties the job to the spec's page and carries the action behind "Reintentar".
        // That action only counts here; it holds retried by reference, so the counter must exist
        // for as long as it can be called.
        const quint64 review
            = *ai.beginPMJob(u"Revisar S-2"_s, std::nullopt,
                             PMJobOrigin{PMJobOrigin::page(f.spec.id), [&retried] { ++retried; }, std::nullopt});
        // The job is changed through the number beginPMJob returned. Both fields matter: a job
        // that stopped without an error would show no row.
        ai.changePMJob(review, [](PMJob &shown) {
            shown.running = false;
            shown.error = AIState::friendly(u"API Error: 400 invalid_request_error"_s);
        });
        // The origin names spec's page, so the failure stays away from the other one, unlike a
        // running review, which shows on both.
        QVERIFY(!PMCommentsSectionModel::of(f.state, f.other.id).showsJobRow);
        const PMCommentsSectionModel model = PMCommentsSectionModel::of(f.state, f.spec.id);
        QVERIFY(model.showsJobRow);
        // Failed is not running, so a new review can be asked for while the error is still on
        // screen.
        QVERIFY(model.reviewEnabled);

        PMCommentsSection section(f.state, f.spec.id);
        section.resize(272, 600);
        section.show();
        const QList<PMJobRow *> rows = visible<PMJobRow>(section, u"pmJobRow"_s);
        QCOMPARE(rows.size(), 1);
        // The text is put together from the job's title in quotation marks and the sentence
        // friendly() made of the raw error, so the raw error itself is not shown.
        QCOMPARE(rows.first()->findChild<QLabel *>(u"pmJobStep"_s)->text(),
                 u"«Revisar S-2» no ha podido terminar. Claude no ha aceptado la petición de este trabajo. Vuelve a "
                 "intentarlo; si se repite, actualiza Claude Code."_s);
        const QList<StyledButton *> retry = visible<StyledButton>(section, u"pmJobRetry"_s);
        QCOMPARE(retry.size(), 1);
        retry.first()->click();
        QTRY_COMPARE(retried, 1);

        // Another screen's failure offers no retry here.
        PMCommentsSection other(f.state, f.other.id);
        other.show();
        QVERIFY(visible<StyledButton>(other, u"pmJobRetry"_s).isEmpty());
    }

    // A comment without a quote shows only its body and buttons; quotes and
    // bodies come from the AI and show as written.
    void commentsShowTheirTextAsWritten()
    {
        CommentsFixture f;
        // This replaces the fixture's comments for the page, hence two cards below and not four.
        f.state.pm().setPmComments({{f.spec.id,
                                     {comment(f.spec.id, u"<i>Se exporta</i>"_s, u"<b>Falta</b> algo"_s),
                                      comment(f.spec.id, QString(), u"Sin cita."_s)}}});
        const PMCommentsSectionModel model = PMCommentsSectionModel::of(f.state, f.spec.id);
        // The model adds the quotation marks and leaves the tags alone. An empty quote becomes an
        // unset one, not a pair of marks around nothing.
        QCOMPARE(model.comments.at(0).quote, std::optional(u"«<i>Se exporta</i>»"_s));
        QVERIFY(!model.comments.at(1).quote);

        PMCommentsSection section(f.state, f.spec.id);
        section.resize(272, 500);
        section.show();
        const QList<QWidget *> cards = visible<QWidget>(section, u"pmComment"_s);
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(0)->findChild<WrappedText *>(u"commentQuote"_s)->text(), u"«<i>Se exporta</i>»"_s);
        // findChild would find a hidden label too, so this shows that none is created for a
        // comment without a quote.
        QVERIFY(!cards.at(1)->findChild<WrappedText *>(u"commentQuote"_s));
        const QLabel *body = cards.at(0)->findChild<QLabel *>(u"commentBody"_s);
        // The label's text is HTML, so it is read back through a document. Had the body been taken
        // as markup, the plain text would be "Falta algo", without the tags.
        QTextDocument shown;
        shown.setHtml(body->text());
        QCOMPARE(shown.toPlainText(), u"<b>Falta</b> algo"_s);
        QVERIFY(body->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // A comment's page links open their page, in the short form the AI
    // writes ("tavorn:S-5") as in the full one.
    void commentLinksOpenTheirPages_data()
    {
        QTest::addColumn<bool>("byCode");
        QTest::newRow("tavorn:<code>") << true;
        QTest::newRow("tavorn://page/<id>") << false;
    }
    void commentLinksOpenTheirPages()
    {
        QFETCH(bool, byCode);
        CommentsFixture f;
        // The short form names the page by its code, which works because the fixture gave it
        // number 5; the full form carries its id.
        const QString link = byCode ? u"tavorn:S-5"_s : PageLink::url(f.other.id);
        f.state.pm().setPmComments(
            {{f.spec.id, {comment(f.spec.id, QString(), u"Choca con [Pagos](%1)."_s.arg(link))}}});
        PMCommentsSection section(f.state, f.spec.id);
        section.resize(272, 500);
        section.show();
        QLabel *body = section.findChild<QLabel *>(u"commentBody"_s);
        // The address is written into an HTML attribute, so it is compared in its escaped form.
        QVERIFY(body->text().contains(u"href=\""_s + link.toHtmlEscaped() + u'"'));
        // Emitting the label's signal stands for a click on the link and needs no position of the
        // link in the text.
        Q_EMIT body->linkActivated(link);
        QTRY_COMPARE(f.state.selectedPageID(), std::optional<QUuid>(f.other.id));
    }

    // Without Claude Code ready the review button stays enabled and opens
    // the AI settings instead of reviewing.
    void reviewButtonNeedsClaudeCode_data()
    {
        QTest::addColumn<int>("claudeState"); // 0 not looked up, 1 signed out, 2 signed in
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("jobTitle");
        QTest::newRow("not installed") << 0 << true << QString();
        QTest::newRow("signed out") << 1 << true << QString();
        QTest::newRow("signed in") << 2 << false << u"Revisar S-5"_s;
    }
    void reviewButtonNeedsClaudeCode()
    {
        QFETCH(int, claudeState);
        CommentsFixture f;
        // State 0 makes no call and leaves the status as the fixture starts; 1 and 2 differ only
        // in the signed-in flag.
        if (claudeState > 0)
            f.signInClaude(claudeState == 2);
        PMCommentsSection section(f.state, f.other.id);
        section.resize(272, 400);
        section.show();
        StyledButton *review = visible<StyledButton>(section, u"reviewPage"_s).first();
        QVERIFY(review->isEnabled());
        review->click();
        QTEST(f.state.sheets().showingAISettings(), "settings");
        // An empty title stands for no job: pmJob() is then unset and a default PMJob is read in
        // its place.
        QFETCH(QString, jobTitle);
        // Without a backend the runner ends the review at once.
        QTRY_COMPARE(f.state.ai().pmJob().value_or(PMJob()).title, jobTitle);
    }

    // "Hecho" and "Ignorar" take the comment away here at once; the last
    // one settled brings back the invitation, and the row's dot goes with it.
    void settlingTheLastCommentTakesTheDotAway()
    {
        CommentsFixture f;
        Sidebar sidebar(f.state);
        sidebar.resize(260, 700);
        sidebar.show();
        f.state.setSelectedPageID(f.spec.id);
        PMCommentDot *dot = nullptr;
        // The search is repeated until the row has been built. The pointer is reset on each pass,
        // so a dot found earlier is not taken for a current one.
        QTRY_VERIFY([&] {
            dot = nullptr;
            for (PMCommentDot *each : sidebar.findChildren<PMCommentDot *>())
                dot = each->isVisibleTo(&sidebar) ? each : dot;
            return dot != nullptr;
        }());
        QCOMPARE(dot->toolTip(), u"2 comentarios de Tavorn"_s);
        // Each of the two rows has its dot, and the one without comments is only hidden. That is
        // why the search above looks at visibility.
        QCOMPARE(sidebar.findChildren<PMCommentDot *>().size(), 2); // the other spec's, hidden

        PMCommentsSection section(f.state, f.spec.id);
        section.resize(272, 500);
        section.show();
        visible<StyledButton>(section, u"commentDone"_s).first()->click();
        // The first comment's button is clicked, so the second comment must be the one left. The
        // state changes within the click, while the cards may follow later and are waited for.
        QCOMPARE(f.state.pm().pmComments().value(f.spec.id), QList<PMComment>{f.comments.at(1)});
        // The same dot is read again: it is updated in place, and its text changes to the
        // singular.
        QCOMPARE(dot->toolTip(), u"1 comentario de Tavorn"_s);
        QTRY_COMPARE(visible<QWidget>(section, u"pmComment"_s).size(), 1);
        QCOMPARE(visible<QLabel>(section, u"commentCount"_s).first()->text(), u"1"_s);

        // One comment is left, so the first visible button belongs to it and the count goes from 1
        // to 0.
        visible<StyledButton>(section, u"ignoreComment"_s).first()->click();
        QVERIFY(f.state.pm().pmComments().value(f.spec.id).isEmpty());
        // The dot is hidden and not deleted, so the pointer is still valid here.
        QVERIFY(!dot->isVisibleTo(&sidebar));
        QTRY_COMPARE(visible<QLabel>(section, u"commentsLine"_s).size(), 1);
        QCOMPARE(visible<QLabel>(section, u"commentsLine"_s).first()->text(), PMCommentsSectionModel::noComments);
        QVERIFY(visible<QLabel>(section, u"commentCount"_s).isEmpty());
        // The label depends on the comments: with none left it goes back from "Revisar de nuevo"
        // to the first invitation.
        QCOMPARE(visible<StyledButton>(section, u"reviewPage"_s).first()->text(), u"Revisar con Tavorn"_s);
    }

    // The boundary is at one, the only count here with the singular; two and twelve take the
    // plural.
    void dotHelp_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("help");
        QTest::newRow("one") << 1 << u"1 comentario de Tavorn"_s;
        QTest::newRow("two") << 2 << u"2 comentarios de Tavorn"_s;
        QTest::newRow("twelve") << 12 << u"12 comentarios de Tavorn"_s;
    }
    void dotHelp()
    {
        QFETCH(int, count);
        QTEST(PMCommentDot::help(count), "help");
    }

    void pictures_data() { appearanceRows(); }
    void pictures()
    {
        // Declared before the widgets, so it outlives them: locals are destroyed in reverse order.
        const PictureAppearance appearance;
        CommentsFixture f;
        f.state.pm().setPmComments(
            {{f.spec.id,
              {f.comments.at(0), f.comments.at(1),
               comment(f.spec.id,
                       u"La exportación incluye todas las columnas de la tabla, también las que el usuario ha "
                       "ocultado en la vista, y se descarga como un archivo con la fecha del día en el nombre."_s,
                       u"Una cita larga se corta en tres líneas."_s)}}});
        QWidget backdrop;
        backdrop.setAutoFillBackground(true);
        // palette() gives a copy, so the changed colour has no effect until it is set back on the
        // widget.
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, Theme::color(Theme::panel));
        backdrop.setPalette(palette);
        // The parent deletes the section when backdrop goes out of scope; the other two sections
        // have no parent and live on the stack.
        auto *section = new PMCommentsSection(f.state, f.spec.id, &backdrop);
        section->setFixedWidth(240);
        section->move(16, 16);
        // The section is 240 wide with 16 on each side, which makes 272; the height gets the same
        // two margins, 32 in all.
        backdrop.resize(272, section->sizeHint().height() + 32);
        backdrop.show();
        QVERIFY(appearance.save(backdrop, u"pm-comments"_s));

        f.state.ai().setPmJob(job(u"Revisar S-5"_s, true));
        PMCommentsSection reviewing(f.state, f.other.id);
        reviewing.setFixedWidth(272);
        reviewing.show();
        QVERIFY(appearance.save(reviewing, u"pm-comments-reviewing"_s));

        AIState &ai = f.state.ai();
        // This job takes the place of the running one set above. An action that does nothing is
        // enough for the retry button to appear, since nothing clicks it here.
        const quint64 review = *ai.beginPMJob(u"Revisar S-5"_s, std::nullopt,
                                              PMJobOrigin{PMJobOrigin::page(f.other.id), [] {}, std::nullopt});
        ai.changePMJob(review, [](PMJob &shown) {
            shown.running = false;
            shown.error = AIState::friendly(u"API Error: Connection error."_s);
        });
        PMCommentsSection failed(f.state, f.other.id);
        failed.setFixedWidth(272);
        failed.show();
        // As the details panel lays it out: its wrapped lines at this width.
        failed.setFixedHeight(failed.heightForWidth(272));
        // Makes sure the picture really contains the retry button, which saving alone would not
        // show.
        QVERIFY(visible<StyledButton>(failed, u"pmJobRetry"_s).size() == 1);
        QVERIFY(appearance.save(failed, u"pm-comments-failed"_s));
    }
};

TAVORN_TEST_MAIN(PMCommentsTest)
#include "tst_pmcomments.moc"
