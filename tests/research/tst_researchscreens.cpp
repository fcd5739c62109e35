// What the research home and the question screen show, and a walk through
// them with real widgets: a new question, a dropped transcript, the note.
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "ResearchFixture.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "research/ConversationSheet.h"
#include "research/NewQuestionSheet.h"
#include "research/QuestionScreenModel.h"
#include "research/QuestionView.h"
#include "research/ResearchHomeModel.h"
#include "research/ResearchState.h"
#include "research/ResearchView.h"
#include "research/TavornNote.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/StyledButton.h"
#include "ui/window/ContentPanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

// Needed for the "stage" column of cardTexts_data: QTest keeps table values in a QVariant, and
// QFETCH takes them out by type. The macro specialises a template of Qt's, so it stands at global
// scope with the full name, outside the anonymous namespace.
Q_DECLARE_METATYPE(tavorn::QuestionStage)

namespace {

// The product "Gastos", and Claude Code found.
struct ResearchScreenFixture : ResearchFixture
{
    ResearchScreenFixture() : ResearchFixture(u"Gastos"_s) { }

    // Until this is called the fixture has no Claude status, and the screens behave as if Claude
    // were not connected; notes() checks both sides of that. The path points at no real program,
    // so the screens offer Claude's actions while a job that is started has nothing to run. walk()
    // counts on that quick failure.
    void signInClaude(bool loggedIn = true)
    {
        state.ai().setClaudeStatus(
            ClaudeCode::Status{u"/nonexistent/claude"_s, u"2.0.0"_s, loggedIn, std::nullopt, std::nullopt});
    }
};

// The two texts differ by the section "Lo que ha leído Tavorn". Its presence makes a conversation
// count as read, and its quotation turns up again in the row's detail. A third form, the "Notas"
// heading with nothing under it, is written in place where a test needs a conversation still to be
// held.
const QString unreadNotes = u"## Notas\n\nUsa una libreta.\n"_s;
const QString readNotes = u"## Notas\n\nUsa una libreta.\n\n## Lo que ha leído Tavorn\n\n«siempre lo apunto tarde»\n"_s;

// Looks through the whole tree below root by object name, not by the text shown, and gives null
// when nothing has that name. Most callers use the result at once, so a renamed button crashes the
// test instead of failing a comparison.
StyledButton *button(QWidget *root, const QString &name)
{
    return root->findChild<StyledButton *>(name);
}

// Two questions, one of them answered, their conversations and a spec in
// research: a home with every block. Gives the open question.
LocalPage addQuestions(ResearchScreenFixture &f)
{
    // add() hands back a copy of the page. The changed area and status reach the state only
    // through put(), and it is the research status that makes the home treat the spec as something
    // to ask about.
    LocalPage spec = f.add(u"Recordatorios"_s, QString(), std::nullopt, 4, PageKind::spec);
    spec.area = std::nullopt;
    spec.status = PageStatus::research;
    f.state.store()->put(spec);
    // The four beliefs carry ✓, ✗, ? and no mark, so one question gives the screen a row of each
    // kind to draw. The learned line has a " · " in it, which separates the finding from how many
    // people said it.
    const LocalPage question
        = f.add(u"Pregunta · ¿Cómo apuntan hoy sus gastos?"_s,
                u"## Lo que decide\n\nSi hacemos recordatorios\n\n## Con quién hablar\n\nAutónomos con "
                "facturas en papel\n\n## Lo que creías al empezar\n\n- ✓ Se olvidan\n- ✗ Usan Excel\n- ? Pagan "
                "en efectivo\n- Les da igual\n\n## Qué hemos aprendido\n\n- Apuntan al final del mes · lo "
                "dijeron 3 de 4\n"_s,
                std::nullopt, 2);
    const LocalPage answered = f.add(u"Pregunta · ¿Por qué lo dejan a la segunda semana?"_s,
                                     u"## Qué hemos aprendido\n\n- Se les acumula el trabajo\n"_s, std::nullopt, 3);
    // The id passed after the text ties a conversation to its question. This one belongs to the
    // second question; the three below belong to the first and stand at read, unread and still
    // without notes, in that order.
    f.add(u"Conversación · P4 · Carpintera"_s, readNotes, answered.id, 8);
    f.add(u"Conversación · P1 · Autónoma"_s, readNotes, question.id, 5);
    f.add(u"Conversación · P2 · Diseñador"_s, unreadNotes, question.id, 6);
    f.add(u"Conversación · P3 · Fontanero"_s, u"## Notas\n\n"_s, question.id, 7);
    return question;
}

} // namespace

// Each test that needs state builds its own fixture, so nothing carries over from one test to the
// next and they can run alone or in any order. The tests of plain text functions use no fixture at
// all.
class ResearchScreensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardTexts_data()
    {
        QTest::addColumn<QuestionStage>("stage");
        QTest::addColumn<int>("talked");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("next");
        QTest::newRow("preparing") << QuestionStage::preparing << 0 << u"0 de 5 conversaciones"_s
                                   << u"Siguiente: habla con la primera persona"_s;
        // The goal is five conversations, so 2 leaves 5 - 2 = 3 to go. The row with 4 is there for
        // the singular "conversación", and the row with 7 for going past the goal: the counter
        // still says "de 5", but the next step must not become a negative number.
        QTest::newRow("talking, 2") << QuestionStage::talking << 2 << u"2 de 5 conversaciones"_s
                                    << u"Siguiente: 3 conversaciones más"_s;
        QTest::newRow("talking, 4") << QuestionStage::talking << 4 << u"4 de 5 conversaciones"_s
                                    << u"Siguiente: 1 conversación más"_s;
        QTest::newRow("talking, 7") << QuestionStage::talking << 7 << u"7 de 5 conversaciones"_s
                                    << u"Siguiente: Tavorn te dice qué has aprendido"_s;
        // An answered question drops the goal from its counter, so 6 reads "6 conversaciones". Its
        // next step is the learned line cut at the first " · ", leaving only the finding after the
        // arrow.
        QTest::newRow("answered") << QuestionStage::answered << 6 << u"6 conversaciones"_s << u"→ Pagan en efectivo"_s;
        QTest::newRow("answered by one") << QuestionStage::answered << 1 << u"1 conversación"_s
                                         << u"→ Pagan en efectivo"_s;
    }
    void cardTexts()
    {
        QFETCH(QuestionStage, stage);
        QFETCH(int, talked);
        // QTEST compares with the column of the given name in the current row. The learned line is
        // passed to nextStep for every stage, which also shows that the stages before the answer
        // ignore it.
        QTEST(ResearchHomeModel::counter(stage, talked), "counter");
        QTEST(ResearchHomeModel::nextStep(stage, talked, u"Pagan en efectivo · lo dijeron 3 de 5 · cambia S-4"_s),
              "next");
    }

    void labels()
    {
        // The cut is made at the first separator only: the second " · " stays inside the detail. A
        // line without a separator is all finding, with an empty detail.
        QCOMPARE(ResearchHomeModel::splitLearned(u"Pagan en efectivo · lo dijeron 3 de 5 · cambia S-4"_s),
                 std::pair(u"Pagan en efectivo"_s, u"lo dijeron 3 de 5 · cambia S-4"_s));
        QCOMPARE(ResearchHomeModel::splitLearned(u"Sin detalle"_s), std::pair(u"Sin detalle"_s, QString()));
        // The label counts down from five: 0 gives "Faltan 5", 4 gives the singular "Falta 1", and
        // at 5 the count goes away and the label just offers another conversation.
        QCOMPARE(QuestionScreenModel::addLabelFor(0), u"Faltan 5 · ¿con quién has hablado o has quedado?"_s);
        QCOMPARE(QuestionScreenModel::addLabelFor(4), u"Falta 1 · ¿con quién has hablado o has quedado?"_s);
        QCOMPARE(QuestionScreenModel::addLabelFor(5), u"Añadir otra conversación"_s);
        // A decision that still holds this general sentence, with nobody named to talk to, is not
        // quoted; the subtitle falls back to what Tavorn does.
        QCOMPARE(QuestionScreenModel::subtitleOf(u"Qué decisión del producto depende de la respuesta."_s, QString()),
                 u"Tavorn prepara con quién hablar y qué preguntar."_s);
        // The two parts are made to fit one line in different ways. The decision keeps all its
        // text, with the line break turned into a space, while the people are cut to their first
        // line that is not empty.
        QCOMPARE(QuestionScreenModel::subtitleOf(u"Si hacemos\nun widget"_s, u"\nDiseñadoras\nAutónomos"_s),
                 u"Lo que decide: Si hacemos un widget · Habla con: Diseñadoras"_s);
        PageSummary spec;
        spec.title = u"Recordatorios"_s;
        spec.kind = PageKind::spec;
        spec.number = 7;
        QCOMPARE(NewQuestionSheet::suggestedQuestion(spec),
                 u"¿Necesita la gente «Recordatorios»? ¿Qué hace hoy en su lugar?"_s);
        // The decision names the spec by its number, so 7 gives "S-7", while the question above
        // quotes the title.
        QCOMPARE(NewQuestionSheet::suggestedDecision(spec), u"Si S-7 pasa a Concepto o se descarta"_s);
        // Spaces, line breaks and tabs alone do not make a question.
        QVERIFY(!NewQuestionSheet::canCreate(u" \n\t"_s));
    }

    void clean_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        // Three kinds of line go: the header, the cue numbers and the timings. Empty lines stay,
        // so the ten pieces between line breaks become "", "Hola.", "", "Qué tal." and "", which
        // joined give the expected text with its leading line break.
        QTest::newRow("a WebVTT file")
            << u"WEBVTT\n\n1\n00:00:01.000 --> 00:00:04.000\nHola.\n\n2\n00:00:05.000 --> 00:00:07.000\nQué tal.\n"_s
            << u"\nHola.\n\nQué tal.\n"_s;
        // Windows line ends must come out as plain \n; a \r left on a line would also keep "1" and
        // the header from being recognised.
        QTest::newRow("CRLF alike") << u"WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:04.000\r\nHola.\r\n"_s
                                    << u"\nHola.\n"_s;
        // The header is compared after trimming and must be the entire line. With "Kind: captions"
        // behind it the line is kept as text.
        QTest::newRow("header with more text stays; spaced header goes")
            << u"  WEBVTT \nWEBVTT Kind: captions"_s << u"WEBVTT Kind: captions"_s;
        // A line goes when it is a whole number, with or without a sign: "2024" and "-3". "1.5"
        // and "7." are not whole numbers, and twenty nines are more than a 64-bit integer holds,
        // so these stay. Blank lines keep their spaces, and an arrow alone is enough to drop "a
        // --> b". A spoken line holding just a number is therefore lost too.
        QTest::newRow("numbers") << u"2024\n-3\n1.5\n7.\n99999999999999999999\n  \t \na --> b"_s
                                 << u"1.5\n7.\n99999999999999999999\n  \t "_s;
    }
    void clean()
    {
        QFETCH(QString, text);
        QTEST(ConversationSheet::clean(text), "cleaned");
    }

    // A dropped file is read only when it is a regular file of at most 10 MB;
    // bytes that are not UTF-8 become replacement characters.
    void droppedFiles()
    {
        QTemporaryDir dir;
        // The file is closed when the lambda ends, so its bytes are on disk before readDropped
        // opens it. QVERIFY returns only from the lambda: a failed open is recorded, but the test
        // goes on to the next line.
        auto write = [&](const QString &name, const QByteArray &data) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(data);
        };
        // The byte E9 is "é" in Latin-1 but an unfinished sequence in UTF-8. One bad byte among
        // readable text is tolerated and becomes a single U+FFFD.
        write(u"latin1.txt"_s, "caf\xe9");
        QCOMPARE(ConversationNotesField::readDropped(dir.filePath(u"latin1.txt"_s)), std::optional(u"caf\uFFFD"_s));
        // One byte over the limit, so the comparison at the boundary is what decides.
        write(u"big.txt"_s, QByteArray(ConversationNotesField::maxDroppedBytes + 1, 'a'));
        QCOMPARE(ConversationNotesField::readDropped(dir.filePath(u"big.txt"_s)), std::nullopt);
        // Opening a pipe for reading waits until someone writes to it, and here nobody does. The
        // kind of file has to be known before it is opened, or this test would hang, as the window
        // would when such a file is dropped on it.
        const QByteArray fifo = QFile::encodeName(dir.filePath(u"pipe"_s));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QCOMPARE(ConversationNotesField::readDropped(dir.filePath(u"pipe"_s)), std::nullopt);
        QCOMPARE(ConversationNotesField::readDropped(dir.path()), std::nullopt);
        // An image or any other binary file is no transcript.
        write(u"foto.png"_s, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        // The length 16 is given above because the data holds zero bytes; taken as a C string it
        // would end at the first of them.
        QCOMPARE(ConversationNotesField::readDropped(dir.filePath(u"foto.png"_s)), std::nullopt);
        // These bytes hold no zero, so they must be refused for another reason than a zero byte:
        // only the two 0x28 are readable, and the other eight cannot be decoded. Compare
        // latin1.txt, where one bad byte in four is accepted.
        write(u"ruido.bin"_s, QByteArray("\xff\xfe\xfa\xc3\x28\xa0\xa1\xe2\x28\xa1", 10));
        QCOMPARE(ConversationNotesField::readDropped(dir.filePath(u"ruido.bin"_s)), std::nullopt);
    }

    // The first row whose condition holds decides the note.
    void notes()
    {
        ResearchScreenFixture f;
        const LocalPage question = f.add(u"Pregunta · ¿Cómo?"_s, QString());
        // The model is built anew at each call, so every comparison below sees the state as the
        // lines before it left it. The steps build on each other and cannot be reordered.
        auto note = [&] { return QuestionScreenModel::of(f.state, question.id).note; };
        QCOMPARE(note()->text,
                 u"Conecta tu Claude y te preparo las preguntas, leo cada conversación y te digo qué "
                 "has aprendido."_s);
        f.signInClaude();
        QCOMPARE(note()->text,
                 u"Busca a la primera persona. Lleva «Ver las preguntas» delante y pega las notas el mismo día."_s);
        // Both conversations are already read, so nothing waits for a reading and the note falls
        // to counting: two, below the three at which a summary is offered.
        f.add(u"Conversación · P1 · Ana"_s, readNotes, question.id, 1);
        f.add(u"Conversación · P2 · Eva"_s, readNotes, question.id, 2);
        QCOMPARE(note()->text, u"Llevas 2. Con 5 se ven patrones; con 3 ya te adelanto algo."_s);
        // There are three conversations now, but the unread one comes before the offer to
        // summarise. The button takes its "P3" from the title, and the id tells which conversation
        // it would read.
        const LocalPage third = f.add(u"Conversación · P3 · Luis"_s, unreadNotes, question.id, 3);
        QCOMPARE(note()->text, u"Hay una conversación sin leer."_s);
        QCOMPARE(note()->button, u"Leer P3"_s);
        QCOMPARE(note()->conversationID, std::optional(third.id));
        f.state.research().setNotes(u"Usa una libreta."_s, third.id);
        // The page is fetched again after setNotes, so that put() stores a change to the current
        // page and not to the copy kept from when it was added. The new text adds the reading,
        // which brings the count of read conversations to three.
        LocalPage readThird = f.page(third.id);
        readThird.content = readNotes;
        f.state.store()->put(readThird);
        QCOMPARE(note()->text, u"Con 3 ya se puede ver si algo se repite. Puedo resumirlo ahora o esperar a 5."_s);
        QCOMPARE(note()->button, u"Qué hemos aprendido"_s);
        QVERIFY(note()->accent);

        // The job has nothing to do with this question, yet while it runs the note goes away, the
        // job is shown instead and no row may start a reading.
        f.state.ai().setPmJob(PMJob{u"Otra cosa"_s, u"Pensando…"_s, 0, true});
        QCOMPARE(note(), std::nullopt);
        const QuestionScreenModel model = QuestionScreenModel::of(f.state, question.id);
        QVERIFY(model.showsJob);
        QVERIFY(std::ranges::none_of(model.rows, [](const auto &row) { return row.readEnabled; }));
    }

    void rowsShowHowEachConversationStands()
    {
        ResearchScreenFixture f;
        const LocalPage question = f.add(u"Pregunta · ¿Cómo?"_s, QString());
        // The heading alone means the talk is still to come, so this row offers to paste notes.
        const LocalPage planned = f.add(u"Conversación · P1 · Ana"_s, u"## Notas\n\n"_s, question.id, 1);
        const LocalPage unread = f.add(u"Conversación · P2 · Eva"_s, unreadNotes, question.id, 2);
        f.add(u"Conversación · P3 · Luis"_s, readNotes, question.id, 3);
        using Control = QuestionScreenModel::Row::Control;
        auto controls = [&] {
            QList<Control> list;
            for (const auto &row : QuestionScreenModel::of(f.state, question.id).rows)
                list.append(row.control);
            return list;
        };
        // Without Claude an unread conversation can only be labelled as such. Once Claude is
        // connected the same row gets a button, while the planned and the read rows do not change.
        QCOMPARE(controls(), (QList<Control>{Control::pasteNotes, Control::unreadPill, Control::readPill}));
        f.signInClaude();
        QCOMPARE(controls(), (QList<Control>{Control::pasteNotes, Control::readButton, Control::readPill}));
        // The last value is the conversation the job works on. It is what moves the second row,
        // and only that one, to being read.
        f.state.ai().setPmJob(PMJob{u"Leer la conversación"_s, u"Leyendo…"_s, 0, true, std::nullopt, unread.id});
        QCOMPARE(controls(), (QList<Control>{Control::pasteNotes, Control::beingRead, Control::readPill}));
        const QuestionScreenModel model = QuestionScreenModel::of(f.state, question.id);
        QVERIFY(model.rows[0].detail.startsWith(u"Por hablar · apuntada el "_s));
        QVERIFY(model.rows[2].detail.endsWith(u" · «siempre lo apunto tarde»"_s));
        // Two of the three count: the unread and the read conversation. The planned one does not,
        // as nobody has been spoken to yet.
        QCOMPARE(model.talked, 2);
        Q_UNUSED(planned);
    }

    // A belief without a mark says nobody has spoken of it only until a
    // conversation has been read; then it waits for what was learned.
    void unmarkedBeliefsFollowTheReadings()
    {
        ResearchScreenFixture f;
        const LocalPage question
            = f.add(u"Pregunta · ¿Cómo?"_s, u"## Lo que creías al empezar\n\n- Se olvidan\n- ✓ Usan papel\n"_s);
        const LocalPage talk = f.add(u"Conversación · P1 · Ana"_s, unreadNotes, question.id, 1);
        QCOMPARE(QuestionScreenModel::of(f.state, question.id).unmarkedLabel, u"aún nadie"_s);
        LocalPage read = talk;
        // The copy keeps its id, so put() replaces the stored conversation and does not add a
        // second one.
        read.content = readNotes;
        f.state.store()->put(read);
        QCOMPARE(QuestionScreenModel::of(f.state, question.id).unmarkedLabel, u"por marcar"_s);

        // The same state seen through the widgets: the labels follow the order of the list in the
        // page, and ✓ is spelled out as "confirmado".
        QuestionView screen(f.state, question.id);
        screen.resize(1100, 820);
        screen.show();
        QStringList marks;
        for (const QLabel *mark : screen.findChildren<QLabel *>(u"beliefMark"_s))
            marks.append(mark->text());
        QCOMPARE(marks, (QStringList{u"por marcar"_s, u"confirmado"_s}));
    }

    void homeSuggestsAndLearns()
    {
        ResearchScreenFixture f;
        LocalPage spec = f.add(u"Recordatorios"_s, QString(), std::nullopt, 4, PageKind::spec);
        spec.area = std::nullopt;
        spec.status = PageStatus::research;
        f.state.store()->put(spec);
        ResearchHomeModel model = ResearchHomeModel::of(f.state);
        // A spec alone makes no card; it only gives rise to the suggestion, whose ** marks set the
        // name in bold.
        QVERIFY(model.cards.isEmpty());
        QCOMPARE(model.suggestion->text,
                 u"**S-4 Recordatorios** está en Research y nadie te ha dicho aún que lo necesite. ¿Lo preguntamos?"_s);
        QCOMPARE(model.suggestion->button, u"Preguntar por S-4"_s);
        // Once a question about S-4 exists the home no longer suggests asking. The two learned
        // lines alone make its stage answered, without a single conversation, and each becomes an
        // entry of its own.
        const LocalPage question = f.add(
            u"Pregunta · ¿S-4?"_s, u"## Qué hemos aprendido\n\n- Pagan en efectivo · lo dijeron 3 de 5\n- Otro\n"_s);
        model = ResearchHomeModel::of(f.state);
        QCOMPARE(model.suggestion, std::nullopt);
        QCOMPARE(model.cards.size(), 1);
        QCOMPARE(model.cards.first().stage, QuestionStage::answered);
        QCOMPARE(model.learned.size(), 2);
        // The detail is what follows the " · " of the first line, and the tooltip names the
        // question without its "Pregunta · " prefix.
        QCOMPARE(model.learned.first().detail, u"lo dijeron 3 de 5"_s);
        QCOMPARE(model.learned.first().toolTip, u"Abrir la pregunta: ¿S-4?"_s);
        QCOMPARE(model.learned.first().questionID, question.id);
    }

    // New question, a dropped transcript, Tavorn's note: through the widgets.
    void walk()
    {
        // Declared before the window, so the state is destroyed after the panel and the views that
        // refer to it. The panel itself belongs to the window.
        ResearchScreenFixture f;
        f.signInClaude();
        f.state.setScreen(AppScreen::research());
        QWidget window;
        window.resize(1100, 760);
        auto *panel = new ContentPanel(f.state, &window);
        panel->setGeometry(0, 0, 1100, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *home = qobject_cast<ResearchView *>(panel->content());
        QVERIFY(home);
        QVERIFY(home->findChild<QWidget *>(u"firstQuestion"_s));

        button(home, u"newQuestion"_s)->click();
        // The sheet may appear only after a turn of the event loop, hence the repeated check in
        // place of a single one.
        QTRY_VERIFY(home->sheet() && home->sheet()->isVisible());
        NewQuestionSheet *sheet = home->sheet();
        QVERIFY(sheet->findChild<QWidget *>(u"prepareNote"_s)->isVisible());
        QVERIFY(!button(sheet, u"createQuestion"_s)->isEnabled());
        auto *field = sheet->findChild<GrowingTextField *>(u"questionField"_s);
        QCOMPARE(field->shownLines(), 1);
        field->insertPlainText(u"¿Cómo apuntan\nsus gastos?\n\n\n"_s);
        // The inserted text has five lines, counting the empty ones at its end, yet the field
        // shows three.
        QCOMPARE(field->shownLines(), 3);
        QVERIFY(button(sheet, u"createQuestion"_s)->isEnabled());
        // Return creates the question.
        QTest::keyClick(field, Qt::Key_Return);
        // The panel has changed its content, so the screen is taken from it afresh; home, sheet
        // and field are not used beyond this point.
        QTRY_VERIFY(qobject_cast<QuestionView *>(panel->content()));
        auto *screen = qobject_cast<QuestionView *>(panel->content());
        // The prepare job started and failed at once: there is no backend.
        QTRY_VERIFY(f.state.ai().pmJob() && !f.state.ai().pmJob()->running);
        QCOMPARE(f.state.ai().pmJob()->title, u"Preparar la pregunta"_s);
        QCOMPARE(f.state.research().researchQuestions().size(), 1);

        button(screen, u"pasteConversation"_s)->click();
        QTRY_VERIFY(screen->sheet() && screen->sheet()->isVisible());
        ConversationSheet *talk = screen->sheet();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"charla.vtt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:03.000\r\nLo apunto al final del mes.\r\n");
        // The data must be on disk before the drop, since the notes field opens the file by its
        // path.
        file.close();
        ConversationNotesField *notes = talk->notesField();
        // Text that is already there, to show that a drop replaces the notes and does not add to
        // them.
        notes->setPlainText(u"lo de antes"_s);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint point = notes->viewport()->rect().center();
        // The events go to the viewport, where a scrolling text widget receives its drags, and the
        // enter must come before the drop. Both events only point to mime, which has to outlive
        // them.
        QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notes->viewport(), &enter);
        QVERIFY(notes->isDropping());
        QDropEvent drop(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notes->viewport(), &drop);
        // The header, the cue number and the timing are gone, as in clean(); the empty line after
        // the header is what leaves the leading line break.
        QCOMPARE(notes->toPlainText(), u"\nLo apunto al final del mes.\n"_s);
        talk->findChild<QLineEdit *>(u"whoField"_s)->insert(u"Autónoma"_s);
        QCOMPARE(button(talk, u"saveConversation"_s)->text(), u"Guardar y que Tavorn la lea"_s);
        button(talk, u"saveConversation"_s)->click();
        QTRY_VERIFY(!screen->sheet());
        // The reading job fails at once too; the note then offers it again.
        QTRY_VERIFY(f.state.ai().pmJob()->title == u"Leer la conversación"_s && !f.state.ai().pmJob()->running);
        QTRY_VERIFY(screen->model().note && screen->model().note->text == u"Hay una conversación sin leer."_s);
        // The button is looked up anew at each try and tested for null first, because it may not
        // exist yet while the screen catches up with the failed job.
        QTRY_VERIFY(button(screen, u"noteAction"_s) && button(screen, u"noteAction"_s)->text() == u"Leer P1"_s);
        QCOMPARE(screen->findChild<TavornNote *>()->text(), u"Hay una conversación sin leer."_s);
    }

    // The question cards take as many columns as the width holds, each card
    // a column's whole width, and rows enough for them, also when the window
    // narrows from a wide one, step by step or straight to the view's
    // smallest size: a grid that kept the height or width of its former rows
    // would draw its cards over each other.
    void questionCardsReflowAsTheWindowNarrows_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        // Each run starts at a width of 1000 and ends there again, so the grid must also widen
        // back after the narrow steps.
        QTest::newRow("step by step") << QList<QSize>{{560, 760}, {300, 760}, {1000, 760}};
        QTest::newRow("straight to the smallest") << QList<QSize>{{245, 108}, {1000, 760}};
    }
    void questionCardsReflowAsTheWindowNarrows()
    {
        QFETCH(QList<QSize>, sizes);
        ResearchScreenFixture f;
        f.signInClaude();
        addQuestions(f);
        ResearchView home(f.state);
        home.resize(1000, 760);
        home.show();
        PictureAppearance::settle(home);
        for (const QSize size : std::as_const(sizes)) {
            home.resize(size);
            PictureAppearance::settle(home);
            // The cards are looked up after each resize, so the check holds whether the view moved
            // its cards or made new ones.
            const QList<StyledButton *> cards = home.findChildren<StyledButton *>(u"questionCard"_s);
            QCOMPARE(cards.size(), 2);
            const QString at = u"%1×%2"_s.arg(size.width()).arg(size.height());
            QVERIFY2(!cards[0]->geometry().intersects(cards[1]->geometry()), qPrintable(at));
            // Each card takes its column's whole width.
            QVERIFY2(cards[0]->width() == cards[1]->width(), qPrintable(at));
            // Gathers the faults that screenFaults finds in the whole view; the size goes into the
            // message because several sizes share one row.
            const QStringList faults = screenFaults(home);
            QVERIFY2(faults.isEmpty(), qPrintable(at + u": "_s + faults.join(u"\n"_s)));
        }
    }

    void pictures_data() { appearanceRows(); }
    void pictures()
    {
        // Made before the views and destroyed after them, so both are built, shown and saved while
        // it is in force.
        PictureAppearance appearance;
        ResearchScreenFixture f;
        f.signInClaude();
        const LocalPage question = addQuestions(f);
        ResearchView home(f.state);
        home.resize(1000, 760);
        home.show();
        // Lets the pending layout and paint events run, or the picture could catch a view not yet
        // laid out.
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(home, u"research-home"_s));
        QuestionView screen(f.state, question.id);
        screen.resize(1100, 820);
        screen.show();
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(screen, u"research-question"_s));
    }
};

TAVORN_TEST_MAIN(ResearchScreensTest)
#include "tst_researchscreens.moc"
