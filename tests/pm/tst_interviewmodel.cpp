// The idea interview without the AI program: what an answer's markers say,
// the turns that do not start, the turns the job runner refuses or cannot
// run, and the way the AI's text is drawn.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "pm/InlineMarkdown.h"
#include "pm/InterviewModel.h"

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

// Tests the interview at three levels: InterviewAnswer::read on raw answers, the model's send() on
// a state object, and InlineMarkdown::toHtml on short strings. The parser and the Markdown drawing
// are checked by tables, where a slot ending in _data feeds the slot of the same name once per
// row. The turn tests block until send() has finished and then compare the messages, the draft and
// the job. The metatype declarations let optional values travel through the tables' columns.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QStringList>)

class InterviewModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("text");
        // An unset code means no code was found. Names tell two cases apart: unset when the answer
        // has no names line, an empty list when it has one without names.
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<std::optional<QStringList>>("names");
        using C = std::optional<QString>;
        using N = std::optional<QStringList>;
        QTest::newRow("closing code") << u"¿Para quién es?\n[[S-12]]\n"_s << u"¿Para quién es?"_s << C(u"S-12"_s)
                                      << N();
        // Only the marker itself is cut, not the spaces around it, so two spaces remain after
        // "Mira". The later [[S-12]] stays in the text.
        QTest::newRow("the first code wins, only it goes")
            << u"Mira [[D-3]] … y sigue [[S-12]]"_s << u"Mira  … y sigue [[S-12]]"_s << C(u"D-3"_s) << N();
        // Splitting at the bars gives six parts; the blank third one is dropped and the others are
        // trimmed, which leaves five. The limit of four then cuts "Eco".
        QTest::newRow("names, blanks and empties dropped, four kept")
            << u"Ideas:\n[[Nombres: Alba |  Brisa | | Cumbre | Duna | Eco]]\n[[S-2]]"_s << u"Ideas:"_s << C(u"S-2"_s)
            << N(QStringList{u"Alba"_s, u"Brisa"_s, u"Cumbre"_s, u"Duna"_s});
        QTest::newRow("an empty names line")
            << u"Nada aún. [[Nombres:]]"_s << u"Nada aún."_s << C() << N(QStringList());
        // Once both markers are gone only the line break between them is left, and trimming
        // removes that too, so the text is empty.
        QTest::newRow("only markers") << u"[[Nombres: Alba]]\n[[G-4]]"_s << QString() << C(u"G-4"_s)
                                      << N(QStringList{u"Alba"_s});
        QTest::newRow("no markers") << u"  Hola  "_s << u"Hola"_s << C() << N();
        // Each of the four breaks one condition: a small letter, no digits, a letter that is not
        // accepted, single brackets. None is cut from the text.
        QTest::newRow("not codes") << u"[[s-1]] [[S-]] [[X-3]] [S-4]"_s << u"[[s-1]] [[S-]] [[X-3]] [S-4]"_s << C()
                                   << N();
        QTest::newRow("a names line across a bracket is none")
            << u"[[Nombres: A ] B]]"_s << u"[[Nombres: A ] B]]"_s << C() << N();
    }

    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, code);
        QFETCH(std::optional<QStringList>, names);
        const InterviewAnswer read = InterviewAnswer::read(answer);
        QCOMPARE(read.text, text);
        QCOMPARE(read.pageCode, code);
        QCOMPARE(read.names, names);
    }

    // Blanks only, or no product: nothing is sent and the draft stays.
    void turnsThatDoNotStart()
    {
        StateFixture f;
        // The store holds a product but none is selected, so having one is not enough for a turn
        // to start.
        f.openStore({StateFixture::makeProduct(u"Alfa"_s)});
        InterviewModel model(f.state);
        QCOMPARE(model.messages(), (QList<InterviewMessage>{{true, InterviewModel::opening}}));
        model.setDraft(u" \n\t "_s);
        QVERIFY(!model.canSend());
        // send() is called although canSend() is false: it has to refuse by itself and not rely on
        // a disabled button. One message means that only the opening is there.
        blockingWait(model.send());
        QCOMPARE(model.messages().size(), 1);
        model.setDraft(u"Una idea"_s);
        // canSend() does not look at the product, so send() needs its own check for it.
        QVERIFY(model.canSend());
        blockingWait(model.send()); // no product selected
        QCOMPARE(model.messages().size(), 1);
        QCOMPARE(model.draft(), u"Una idea"_s);
        QCOMPARE(f.state.ai().pmJob(), std::nullopt);
    }

    // No row sets up a backend, so the rows also fix an order: a running job and a missing sign-in
    // are each reported before the missing connection.
    void failedTurns_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("answer");
        QTest::newRow("another job running") << u"busy"_s << u"No he podido responder."_s;
        QTest::newRow("Claude Code signed out")
            << u"signed out"_s << u"Necesito Claude Code con tu sesión iniciada en este ordenador."_s;
        QTest::newRow("no MCP endpoint") << u"no backend"_s << u"Sin conexión con Tavorn."_s;
    }

    // Every failure is the answer in the conversation; the turn ends.
    void failedTurns()
    {
        QFETCH(QString, situation);
        QFETCH(QString, answer);
        StateFixture f;
        f.openWithProduct(u"Idea sin nombre"_s);
        AIState &ai = f.state.ai();
        ai.setClaudeStatus(
            ClaudeCode::Status{u"/usr/bin/claude"_s, std::nullopt, situation != u"signed out", std::nullopt, {}});
        // The other job must hold the runner before send() is called, or the turn would get past
        // this check and fail for another reason.
        if (situation == u"busy")
            QVERIFY(ai.beginPMJob(u"Documentar Alfa"_s));
        InterviewModel model(f.state);
        model.setDraft(u"  Recordatorios de gastos para autónomos\n"_s);
        blockingWait(model.send());
        // The person's message is stored trimmed: the two leading spaces and the final line break
        // of the draft are gone.
        const QList<InterviewMessage> expected{
            {true, InterviewModel::opening}, {false, u"Recordatorios de gastos para autónomos"_s}, {true, answer}};
        QCOMPARE(model.messages(), expected);
        QVERIFY(!model.thinking());
        // A turn that got as far as the conversation takes the draft with it, even if it fails;
        // one that does not start leaves it.
        QCOMPARE(model.draft(), QString());
        QCOMPARE(model.pageCode(), std::nullopt);
        // A refused turn must not replace the job that is running. In the other two cases the turn
        // began its own job, which can still be read after the failure.
        if (situation == u"busy")
            QCOMPARE(ai.pmJob()->title, u"Documentar Alfa"_s);
        else
            QCOMPARE(ai.pmJob()->title, u"Entrevista de una idea"_s);
    }

    void markdown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html"); // inside the pre-wrap block
        QTest::newRow("bold, italics, code")
            << u"**Alba** y *ya* con `npm i`"_s << u"<b>Alba</b> y <i>ya</i> con <code>npm i</code>"_s;
        QTest::newRow("nested") << u"**muy *bien* ya**"_s << u"<b>muy <i>bien</i> ya</b>"_s;
        // Code is taken before bold and italics, so asterisks inside it stay as characters.
        QTest::newRow("markers inside code stay") << u"`**no**` y **sí**"_s << u"<code>**no**</code> y <b>sí</b>"_s;
        QTest::newRow("HTML is text") << u"<b>x</b> <img src=\"http://a/b.png\"> & <a href=x>y</a>"_s
                                      << u"&lt;b&gt;x&lt;/b&gt; &lt;img src=&quot;http://a/b.png&quot;&gt; &amp; "
                                         "&lt;a href=x&gt;y&lt;/a&gt;"_s;
        QTest::newRow("web link") << u"[la guía](https://example.com/a?b=1&c=2)"_s
                                  << u"<a href=\"https://example.com/a?b=1&amp;c=2\">la guía</a>"_s;
        // The quote would end the href attribute early, so no link is made and only the label
        // remains.
        QTest::newRow("a quote in the address") << u"[x](https://e.com/\"onclick=\"a)"_s << u"x"_s;
        QTest::newRow("page link") << u"[S-1](tavorn://page/0b5c)"_s << u"<a href=\"tavorn://page/0b5c\">S-1</a>"_s;
        // The address ends at the first closing parenthesis, so "javascript:alert(1" is dropped
        // with its link and the second parenthesis stays behind "pulsa".
        QTest::newRow("other schemes show the label")
            << u"[pulsa](javascript:alert(1)) [f](file:///etc/passwd)"_s << u"pulsa) f"_s;
        QTest::newRow("no host") << u"[x](https:/a)"_s << u"x"_s;
        QTest::newRow("images and strikes are text")
            << u"![a](https://e.com/a.png) ~~no~~"_s << u"![a](https://e.com/a.png) ~~no~~"_s;
        QTest::newRow("unclosed markers") << u"2 * 3 y `a y **b"_s << u"2 * 3 y `a y **b"_s;
        // The italics close at the single asterisk after "b". The bold pair would start inside
        // that span and end outside it, so its asterisks stay as text.
        QTest::newRow("a crossing span is dropped") << u"*a **b* c**"_s << u"<i>a **b</i> c**"_s;
        // Nothing is turned into break tags: the pre-wrap block around the text is what keeps line
        // breaks and repeated spaces on screen.
        QTest::newRow("line breaks and spaces") << u"uno\n\n  dos"_s << u"uno\n\n  dos"_s;
    }

    void markdown()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(InlineMarkdown::toHtml(text), u"<div style=\"white-space: pre-wrap;\">"_s + html + u"</div>"_s);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it;
// without that its meta-object would be missing at link time.
TAVORN_TEST_MAIN(InterviewModelTest)
#include "tst_interviewmodel.moc"
