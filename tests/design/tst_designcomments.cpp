// Comment threads and counts of a loaded file's frames, the frames citing a
// page code, and posting a comment through the stand-in.
#include "BlockingWait.h"
#include "FigmaServices.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "design/DesignState.h"
#include "design/FigmaAnswers.h"
#include "design/FigmaClient.h"
#include "services/connections/ConnectionsState.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::blockingWait;
using test::FigmaServices;

namespace {

// The default key of fileOf() and the one setComments() files its state under. A test that needs a
// second file passes its own key.
const QString key = u"AbC123defG"_s;

// Encodes the list as a Figma answer and decodes it with FigmaAnswers, so the tests start from
// comments read by the program's own decoder and not from hand-filled structs.
QList<FigmaComment> comments(const QJsonArray &list)
{
    return FigmaAnswers::comments(QJsonDocument(QJsonObject{{u"comments"_s, list}}).toJson());
}

// Builds a one-page file with one frame per name. The file gets no name of its own, so a file name
// seen in a result has come from elsewhere, such as the product's link.
FigmaFile fileOf(const QStringList &frameNames, const QString &fileKey = key)
{
    FigmaFile file;
    file.key = fileKey;
    file.version = u"1"_s;
    FigmaPage page{u"0:1"_s, u"Página"_s, {}};
    // Frame ids join the file key and the index, as in "AbC123defG:0", so frames of two files
    // cannot share an id. The comment tests ask for ids such as "1:2", which no frame here has:
    // threads are found by the id the comments carry.
    for (qsizetype i = 0; i < frameNames.size(); ++i)
        page.frames.append(FigmaFrame{fileKey + u':' + QString::number(i), frameNames[i], 100, 100});
    file.pages = {page};
    return file;
}

QStringList ids(const QList<FigmaComment> &list)
{
    QStringList result;
    for (const FigmaComment &comment : list)
        result.append(comment.id);
    return result;
}

} // namespace

// Each test builds its own StateFixture, so no comments, links or account carry over from one test
// to the next.
class DesignCommentsTest : public QObject
{
    Q_OBJECT

    static void setComments(test::StateFixture &f, const QJsonArray &list)
    {
        DesignFileState state;
        state.file = fileOf({u"Inicio"_s});
        state.comments = comments(list);
        f.state.design().setDesign({{key, state}});
    }

private Q_SLOTS:
    void threadsAreNewestFirstWithRepliesOldestFirst()
    {
        test::StateFixture f;
        using F = FigmaServices;
        // The list is in no time order, so the expected order has to come from sorting. "r1" names
        // frame 9:9 and "r2" names none, yet both belong to "old" through their parent id.
        // "orphan" answers a comment that is not in the list and must not turn into a root.
        setComments(f,
                    {F::comment(u"old"_s, u"2024-05-01T08:00:00Z"_s, u"1:2"_s),
                     F::comment(u"r2"_s, u"2024-05-01T12:00:00Z"_s, {}, u"old"_s),
                     F::comment(u"new"_s, u"2024-05-01T10:00:00Z"_s, u"1:2"_s, {}, true),
                     F::comment(u"r1"_s, u"2024-05-01T09:00:00Z"_s, u"9:9"_s, u"old"_s),
                     F::comment(u"tie"_s, u"2024-05-01T08:00:00Z"_s, u"1:2"_s),
                     F::comment(u"file"_s, u"2024-05-01T11:00:00Z"_s),
                     F::comment(u"other"_s, u"2024-05-01T11:00:00Z"_s, u"3:4"_s),
                     F::comment(u"orphan"_s, u"2024-05-01T11:00:00Z"_s, u"1:2"_s, u"gone"_s)});
        const QList<DesignState::Thread> threads = f.state.design().threads(key, u"1:2"_s);
        QStringList roots;
        for (const DesignState::Thread &thread : threads)
            roots.append(thread.comment.id);
        // Roots sort by their own time: "new" is from 10:00, "old" and "tie" from 08:00, and these
        // two keep the order of the list. The 12:00 reply to "old" does not lift its thread above
        // "new".
        QCOMPARE(roots, (QStringList{u"new"_s, u"old"_s, u"tie"_s}));
        // Replies run the other way round from roots: 09:00 comes before 12:00, although "r2" was
        // listed first.
        QCOMPARE(ids(threads[1].replies), (QStringList{u"r1"_s, u"r2"_s}));
        // The resolved root is listed, not counted; a comment on the file is nowhere.
        QCOMPARE(f.state.design().commentCount(key, u"1:2"_s), 2);
        QCOMPARE(f.state.design().commentCount(key, u"3:4"_s), 1);
        QCOMPARE(f.state.design().threads(key, u"0:0"_s).size(), 0);
        // An address that is not loaded gives zero and an empty list, so callers need not check
        // for the file first.
        QCOMPARE(f.state.design().commentCount(u"ZZZ999zzzz"_s, u"1:2"_s), 0);
        QCOMPARE(f.state.design().threads(u"ZZZ999zzzz"_s, u"1:2"_s).size(), 0);
    }

    void framesCiteExactPageCodes_data()
    {
        // A code has to stand alone in the name: a letter before it, or a digit or letter after
        // it, makes it another code. Digits compare as written, so a leading zero counts.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("cites");
        QTest::newRow("S-7 · Pago") << u"S-7 · Pago"_s << u"S-7"_s << true;
        QTest::newRow("lower case") << u"s-7 pago"_s << u"S-7"_s << true;
        QTest::newRow("S-70") << u"S-70 Perfil"_s << u"S-7"_s << false;
        QTest::newRow("AS-7") << u"AS-7"_s << u"S-7"_s << false;
        QTest::newRow("S-7b") << u"S-7b"_s << u"S-7"_s << false;
        QTest::newRow("S-07 as written") << u"S-07"_s << u"S-07"_s << true;
        QTest::newRow("S-07 is not S-7") << u"S-07"_s << u"S-7"_s << false;
        QTest::newRow("one of several") << u"D-2 y S-7"_s << u"D-2"_s << true;
        // Case is forgiven on one side. The frame name "s-7 pago" above matches the code "S-7",
        // but a code given as "s-7" matches nothing.
        QTest::newRow("a code in lower case never matches") << u"S-7"_s << u"s-7"_s << false;
        // An empty text is found inside every string, so a plain search would cite every frame for
        // an empty code.
        QTest::newRow("empty code") << u"S-7"_s << QString() << false;
    }
    void framesCiteExactPageCodes()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, cites);
        test::StateFixture f;
        Product product = f.openWithProduct();
        // designFrames() takes a code and no file key. It reaches the file through the links of
        // the selected product, so the link has to be stored as well as the file.
        product.figmaFiles = {{key, u"Pantallas"_s}};
        f.state.store()->setProducts({product});
        DesignFileState state;
        // The second frame holds no code in any row, so a count of one also shows that frames
        // without the code are left out.
        state.file = fileOf({name, u"Sin código"_s});
        f.state.design().setDesign({{key, state}});
        QCOMPARE(f.state.design().designFrames(code).size(), cites ? 1 : 0);
    }

    void citationsFollowTheLinkedFiles()
    {
        test::StateFixture f;
        Product product = f.openWithProduct();
        // The links run against the order of the keys, and the middle one has no loaded state.
        // Such a link is passed over without ending the search.
        product.figmaFiles = {{u"BBB222bbbb"_s, u"Segundo"_s}, {u"CCC333cccc"_s, u"Sin cargar"_s}, {key, u"Primero"_s}};
        f.state.store()->setProducts({product});
        DesignFileState first, second;
        first.file = fileOf({u"S-7 Inicio"_s, u"Nada"_s, u"S-7 S-7 Pago"_s});
        second.file = fileOf({u"Pago S-7"_s}, u"BBB222bbbb"_s);
        f.state.design().setDesign({{key, first}, {u"BBB222bbbb"_s, second}});
        QStringList found;
        for (const DesignState::FrameCitation &citation : f.state.design().designFrames(u"S-7"_s))
            found.append(citation.file.name + u" / "_s + citation.frame.name);
        // Citations follow the order of the links, then that of the frames in each file; sorted by
        // key, "Primero" would come first. "S-7 S-7 Pago" holds the code twice and is still one
        // citation. The file names are those of the links, as fileOf() sets none.
        QCOMPARE(found, (QStringList{u"Segundo / Pago S-7"_s, u"Primero / S-7 Inicio"_s, u"Primero / S-7 S-7 Pago"_s}));

        // The links hang on the selected product, so with none selected nothing is cited, though
        // both files are still loaded.
        f.state.setSelectedProductID(std::nullopt);
        QCOMPARE(f.state.design().designFrames(u"S-7"_s).size(), 0);
    }

    void postingAddsFigmasCommentAtTheEnd()
    {
        test::StateFixture f;
        FigmaServices figma;
        figma.figma().setFile(key, FigmaServices::file(1));
        DesignState &design = f.state.design();
        design.setEndpoints(figma.endpoints());
        setComments(f,
                    {FigmaServices::comment(u"root"_s, u"2024-05-01T08:00:00Z"_s, u"1:2"_s),
                     FigmaServices::comment(u"later"_s, u"2024-05-01T09:00:00Z"_s, u"1:2"_s)});

        // Without an account, or with a blank message, nothing is sent.
        blockingWait(design.postComment(u"Hola"_s, key, u"1:2"_s, std::nullopt, std::nullopt));
        // The account is added between the two posts, so the first one is stopped for lack of an
        // account and the second for its blank message alone.
        f.state.connections().setFigmaToken(FigmaServices::token);
        blockingWait(design.postComment(u" \n\t"_s, key, u"1:2"_s, std::nullopt, std::nullopt));
        // The log covers both posts above, so one look at zero entries settles both cases.
        QCOMPARE(figma.stubs.requestLog().entries().size(), 0);

        // A reply gives its parent and no frame. It is still found under 1:2 below, because
        // threads() places it by its root. The spaces and the line break around the text are
        // trimmed.
        blockingWait(design.postComment(u"  Respuesta\n"_s, key, std::nullopt, std::nullopt, u"root"_s));
        const QList<FigmaComment> stored = design.design().value(key).comments;
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.last().message, u"Respuesta"_s);
        const QList<DesignState::Thread> threads = design.threads(key, u"1:2"_s);
        QCOMPARE(threads.size(), 2);
        // Newest first puts "later" (09:00) at index 0 and "root" (08:00) at index 1, so the reply
        // has to be looked for in the second thread.
        QCOMPARE(threads[1].comment.id, u"root"_s);
        QCOMPARE(threads[1].replies.size(), 1);
        QCOMPARE(threads[1].replies.first().message, u"Respuesta"_s);

        // A refusal reaches the caller as it came and forgets nothing.
        figma.figma().setStatuses(u"/v1/files/"_s + key + u"/comments"_s, {401});
        QVERIFY_THROWS_EXCEPTION(FigmaError,
                                 blockingWait(design.postComment(u"x"_s, key, u"1:2"_s, std::nullopt, std::nullopt)));
        // A 401 on one post does not log the account out: the token is still there for the next
        // try.
        QCOMPARE(f.state.connections().figmaToken(), FigmaServices::token);

        figma.stubs.stop();
        try {
            blockingWait(design.postComment(u"x"_s, key, u"1:2"_s, QPointF(3, 4), std::nullopt));
            QFAIL("posting without connection did not fail");
        } catch (const FigmaError &error) {
            QCOMPARE(error.message(), u"Comentar necesita conexión a internet."_s);
        }
        // Two comments from the start and the one reply. The refused post and the unconnected one
        // left nothing behind in the state.
        QCOMPARE(design.design().value(key).comments.size(), 3);
    }
};

// The test class is declared in this .cpp file, so the moc output has to be included below;
// without it the class has no meta object and the program does not link.
TAVORN_TEST_MAIN(DesignCommentsTest)
#include "tst_designcomments.moc"
