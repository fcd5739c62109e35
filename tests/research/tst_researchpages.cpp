// Research read back from its pages, and the pages research writes.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "ResearchFixture.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "research/ResearchState.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

Q_DECLARE_METATYPE(tavorn::Belief::Mark)

class ResearchPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beliefs_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Belief::Mark>("mark");
        QTest::newRow("confirmed") << u"- ✓ Apuntan al final del día"_s << u"Apuntan al final del día"_s
                                   << Belief::Mark::confirmed;
        QTest::newRow("no space after the mark") << u"- ✓x"_s << u"✓x"_s << Belief::Mark::none;
        QTest::newRow("doubtful") << u"- ? Usan Excel"_s << u"Usan Excel"_s << Belief::Mark::doubtful;
        QTest::newRow("discarded keeps a second space") << u"- ✗  x"_s << u" x"_s << Belief::Mark::discarded;
        QTest::newRow("unmarked") << u"- Pagan en efectivo"_s << u"Pagan en efectivo"_s << Belief::Mark::none;
    }
    void beliefs()
    {
        QFETCH(QString, line);
        ResearchFixture f;
        // The reader's own trim would eat the discarded case's second space;
        // the belief reads the item as the bullet gives it.
        const LocalPage question
            = f.add(u"Pregunta · ¿Por qué?"_s, u"## Lo que creías al empezar\n"_s + line + u"\n"_s);
        const QList<Belief> beliefs = f.research().beliefs(question.id);
        QCOMPARE(beliefs.size(), 1);
        QFETCH(Belief::Mark, mark);
        QTEST(beliefs.first().text, "text");
        QCOMPARE(beliefs.first().mark, mark);
    }

    void firstQuote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quote");
        QTest::newRow("a guillemet quote beats an earlier straight one")
            << u"Dijo \"esto es bastante largo ya\" y luego «lo apunto en el móvil siempre»"_s
            << u"«lo apunto en el móvil siempre»"_s;
        QTest::newRow("too short") << u"«sí» y nada más"_s << QString();
        QTest::newRow("straight only") << u"\"lo dejo para el lunes\""_s << u"\"lo dejo para el lunes\""_s;
        QTest::newRow("too long") << (u"«"_s + QString(141, u'a') + u"»"_s) << QString();
    }
    void firstQuote()
    {
        QFETCH(QString, text);
        QTEST(ResearchState::firstQuote(text).value_or(QString()), "quote");
    }

    void stagesAndStates()
    {
        ResearchFixture f;
        const LocalPage question = f.add(u"Pregunta · ¿Cómo apuntan?"_s, ResearchState::questionTemplate(QString()));
        QCOMPARE(f.research().stage(question.id), QuestionStage::preparing);
        const LocalPage planned
            = f.add(u"Conversación · P1 · Ana"_s, u"## Quién\n\nAna\n\n## Notas\n\n"_s, question.id);
        QCOMPARE(f.research().conversationState(planned.id), ConversationState::planned);
        QCOMPARE(f.research().stage(question.id), QuestionStage::preparing);

        const LocalPage unread = f.add(u"Conversación · P2 · Luis"_s, u"## Notas\n\nUsa una libreta.\n"_s, question.id);
        QCOMPARE(f.research().conversationState(unread.id), ConversationState::unread);
        QCOMPARE(f.research().stage(question.id), QuestionStage::talking);

        const LocalPage read
            = f.add(u"Conversación · P3 · Eva"_s, u"## Notas\n\n## Lo que ha leído Tavorn\n\nx"_s, question.id);
        QCOMPARE(f.research().conversationState(read.id), ConversationState::read);
        QCOMPARE(f.research().conversationState(QUuid::createUuid()), ConversationState::planned);

        const LocalPage answered = f.add(u"Pregunta · ¿Y?"_s, u"## Qué hemos aprendido\n\n- Pagan en efectivo\n"_s);
        QCOMPARE(f.research().stage(answered.id), QuestionStage::answered);
        QCOMPARE(questionStageFromRawValue(2), std::optional(QuestionStage::answered));
        QCOMPARE(questionStageFromRawValue(3), std::nullopt);
    }

    void conversationParts()
    {
        PageSummary page;
        page.title = u"Conversación · P2 · diseñadora · freelance"_s;
        QCOMPARE(ResearchState::conversationParts(page),
                 (ResearchState::ConversationParts{u"P2"_s, u"diseñadora · freelance"_s}));
        page.title = u"Conversación · P3"_s;
        QCOMPARE(ResearchState::conversationParts(page), (ResearchState::ConversationParts{u"P3"_s, QString()}));
    }

    // By number, unnumbered last; then by title in code-point order.
    void listsAreSorted()
    {
        ResearchFixture f;
        f.add(u"Pregunta · b"_s, QString());
        f.add(u"Pregunta · B"_s, QString());
        f.add(u"Pregunta · z"_s, QString(), std::nullopt, 3);
        f.add(u"Pregunta · y"_s, QString(), std::nullopt, 12);
        LocalPage notResearch = f.add(u"Pregunta · fuera"_s, QString());
        notResearch.area = std::nullopt;
        f.state.store()->put(notResearch);
        QCOMPARE(titles(f.research().researchQuestions()),
                 (QStringList{u"Pregunta · z"_s, u"Pregunta · y"_s, u"Pregunta · B"_s, u"Pregunta · b"_s}));
    }

    void specsWithoutEvidence()
    {
        ResearchFixture f;
        f.add(u"Pregunta · ¿S-12?"_s, u"Depende de S-12"_s);
        auto spec = [&](const QString &title, int number, PageStatus status) {
            LocalPage page = f.add(title, QString(), std::nullopt, number, PageKind::spec);
            page.status = status;
            page.area = std::nullopt;
            f.state.store()->put(page);
        };
        spec(u"Uno"_s, 1, PageStatus::research);
        spec(u"Doce"_s, 12, PageStatus::research);
        spec(u"Tres"_s, 3, PageStatus::discovery);
        spec(u"Cuatro"_s, 4, PageStatus::concept_);
        LocalPage unnumbered = f.add(u"Sin número"_s, QString(), std::nullopt, std::nullopt, PageKind::spec);
        unnumbered.status = PageStatus::research;
        f.state.store()->put(unnumbered);
        // "S-1" occurs inside "S-12".
        QCOMPARE(titles(f.research().specsWithoutEvidence()), QStringList{u"Tres"_s});
    }

    void createQuestion()
    {
        ResearchFixture f;
        f.addPage(f.product.id, PageKind::spec, u"Raíz"_s, std::nullopt, 4);
        QCOMPARE(f.research().createQuestion(u" \n \t"_s, u"x"_s), std::nullopt);
        QSignalSpy scheduled(&f.state, &AppState::syncScheduled);
        const auto id = f.research().createQuestion(u"  "_s + QString(200, u'q') + u"\n"_s, u"  "_s);
        QVERIFY(id);
        const LocalPage page = f.page(*id);
        QCOMPARE(page.title, u"Pregunta · "_s + QString(180, u'q'));
        QCOMPARE(page.area, std::optional(AppState::researchArea));
        QCOMPARE(page.position, 5.0);
        QCOMPARE(page.kind, PageKind::doc);
        QCOMPARE(page.parentID, std::nullopt);
        QCOMPARE(page.content,
                 u"## Lo que decide\n\nQué decisión del producto depende de la respuesta.\n\n"
                 "## Con quién hablar\n\n## Lo que creías al empezar\n\n"
                 "## Preguntas para la conversación\n\n## Qué hemos aprendido\n"_s);
        QCOMPARE(scheduled.size(), 1);

        StateFixture signedOut;
        QCOMPARE(signedOut.state.research().createQuestion(u"¿Por qué?"_s, QString()), std::nullopt);
    }

    void createConversation()
    {
        ResearchFixture f;
        f.clock.setNow(QDateTime(QDate(2025, 3, 7), QTime(12, 0)));
        const LocalPage question = f.add(u"Pregunta · ¿Cómo?"_s, QString());
        const auto first = f.research().createConversation(question.id, u"  "_s, u" Usa una libreta. \n"_s);
        QVERIFY(first);
        QCOMPARE(f.page(*first).title, u"Conversación · P1 · sin perfil"_s);
        QCOMPARE(f.page(*first).position, 1.0);
        QCOMPARE(f.page(*first).parentID, std::optional(question.id));
        QCOMPARE(f.page(*first).content,
                 u"## Quién\n\nPerfil, sin nombre real ni contacto.\n\n## Fecha\n\n"
                 "7 de marzo de 2025\n\n## Notas\n\nUsa una libreta.\n"_s);
        const auto second = f.research().createConversation(question.id, QString(90, u'w'), QString());
        QCOMPARE(f.page(*second).title, u"Conversación · P2 · "_s + QString(80, u'w'));
        QCOMPARE(f.page(*second).position, 2.0);
        QVERIFY(f.page(*second).content.startsWith(u"## Quién\n\n"_s + QString(90, u'w')));
    }

    // The notes section changes to the end of the page, headings pasted with
    // the earlier notes included; the reading goes, so the conversation is
    // read again.
    void setNotes_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("result");
        QTest::newRow("a read conversation")
            << u"## Quién\n\nAna\n\n## Notas\n\nviejas\n\n## Lo que ha leído Tavorn\n\n### Frases que importan\n«x»\n"_s
            << u" nuevas "_s << u"## Quién\n\nAna\n\n## Notas\n\nnuevas\n"_s;
        QTest::newRow("headings of the earlier notes go")
            << u"## Quién\n\nAna\n\n## Notas\n\nviejas\n\n## Resumen\n\nalgo\n\n## Lo que ha leído Tavorn\n\nx\n"_s
            << u"nuevas"_s << u"## Quién\n\nAna\n\n## Notas\n\nnuevas\n"_s;
        QTest::newRow("a level-3 Notas is not the section")
            << u"## Quién\n\n### Notas\nx"_s << u"nuevas"_s << u"## Quién\n\n### Notas\nx\n## Notas\n\nnuevas\n"_s;
        QTest::newRow("no notes section")
            << u"## Quién\n\nAna\n"_s << u"nuevas"_s << u"## Quién\n\nAna\n## Notas\n\nnuevas\n"_s;
    }
    void setNotes()
    {
        QFETCH(QString, content);
        QFETCH(QString, notes);
        ResearchFixture f;
        const LocalPage question = f.add(u"Pregunta · ¿Cómo?"_s, QString());
        const LocalPage talk = f.add(u"Conversación · P1 · Ana"_s, content, question.id);
        f.research().setNotes(notes, talk.id);
        QTEST(f.page(talk.id).content, "result");
        QCOMPARE(f.research().conversationState(talk.id), ConversationState::unread);
        QCOMPARE(f.state.remoteChanges().value(talk.id), 1);
    }

    void emptyNotesMakeItPlanned()
    {
        ResearchFixture f;
        const LocalPage talk = f.add(u"Conversación · P1 · Ana"_s, u"## Notas\n\nalgo\n"_s, QUuid::createUuid());
        f.research().setNotes(u"  "_s, talk.id);
        QCOMPARE(f.research().conversationState(talk.id), ConversationState::planned);
    }

    // A job refused while another runs leaves that job's record alone, its
    // page included; a page the selected product lacks starts nothing.
    void jobsLeaveOtherJobsAlone()
    {
        ResearchFixture f;
        const LocalPage question = f.add(u"Pregunta · ¿Cómo?"_s, QString());
        const quint64 running = *f.state.ai().beginPMJob(u"Documentar el producto"_s);
        f.state.ai().changePMJob(running, [](PMJob &job) { job.step = u"Leyendo README.md…"_s; });
        const PMJob other = *f.state.ai().pmJob();
        blockingWait(f.research().learnFromQuestion(question.id));
        QCOMPARE(f.state.ai().pmJob(), std::optional(other));

        f.state.ai().dropPMJob(running);
        StateFixture elsewhere;
        elsewhere.openWithProduct(u"Otro"_s);
        blockingWait(elsewhere.state.research().prepareQuestion(question.id));
        QCOMPARE(elsewhere.state.ai().pmJob(), std::nullopt);
    }
};

TAVORN_TEST_MAIN(ResearchPagesTest)
#include "tst_researchpages.moc"
