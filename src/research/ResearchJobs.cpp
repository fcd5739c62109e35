// The research jobs: each syncs, runs one job on Claude Code that writes the
// pages through the MCP tools, and syncs again.
#include "research/ResearchState.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "platform/Uuid.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

// The section names and the "- " at the start of each assumption are a shared format: readPrompt()
// and learnPrompt() refer to «Lo que creías al empezar» by name, and learnPrompt() has the marks
// put right after the "- ". Changing a heading here means changing it there too.
QString ResearchState::preparePrompt(const QString &productName, const QUuid &questionID, const QString &questionText)
{
    return u"Eres Tavorn, el PM del producto «"_s + productName
        + u"», ayudando a un maker que no sabe hacer research. No preguntes.\nLee documentation_guide, "
          "product_summary, las ideas y specs relacionadas y, con get_page, la pregunta (id "_s
        + Uuid::lower(questionID) + u"): «"_s + questionText
        + u"».\nRellena con update_page sus secciones, en lenguaje llano y sin jerga de research, conservando «Lo "
          "que decide» (mejóralo si está vacío: qué spec o idea depende de la respuesta, enlazada) y sin tocar «Qué "
          "hemos aprendido»:\n«## Con quién hablar»: el perfil concreto en una frase, dónde encontrar a esas "
          "personas y «con "_s
        + QString::number(conversationsGoal)
        + u" basta».\n«## Lo que creías al empezar»: 3 o 4 supuestos de los que depende la decisión, una por línea "
          "empezando por «- », en frases sencillas («Se olvidan porque no tienen un momento fijo para "
          "apuntar»).\n«## Preguntas para la conversación»: 8 a 12 preguntas abiertas sobre lo que la persona hizo de "
          "verdad (la última vez que…, cómo lo resolvió, qué usó, cuánto le costó), nunca «¿usarías…?» ni sobre el "
          "futuro, sin hablar de nuestra solución; empieza con una de calentamiento y termina con «¿Hay algo que no "
          "te haya preguntado?». Debajo de las 3 más importantes, una línea «Escucha:» con qué respuesta "
          "confirmaría o tumbaría un supuesto.\nTermina con una línea: a quién buscarías primero."_s;
}

// Asks for a section to be added at the end of the conversation page, with its existing content
// kept. The prompt carries just the page id; Claude reads the notes, and the parent question, with
// get_page.
QString ResearchState::readPrompt(const QString &productName, const QUuid &conversationID)
{
    return u"Eres Tavorn, el PM del producto «"_s + productName
        + u"». No preguntes.\nLee con get_page la conversación (id "_s + Uuid::lower(conversationID)
        + u") y su pregunta de research (la página padre).\nAñádele al final con update_page (conserva todo lo que "
          "tiene) la sección «"_s
        + readHeading.mid(3)
        + u"» con:\n«### Frases que importan» (2 a 4 citas literales cortas entre « »), «### Qué le pasa» (el "
          "problema con sus palabras), «### Qué hace hoy» (cómo lo resuelve, con qué, qué le cuesta) y «### Lo que "
          "creías» (para cada supuesto de «Lo que creías al empezar» de la pregunta: lo confirma, lo contradice o no "
          "dice nada).\nSi hay nombres reales, correos, teléfonos o empresas identificables, no los copies: "
          "descríbelos.\nTermina con una línea: lo más importante de esta conversación."_s;
}

// The separator asked for here is the one ResearchHomeModel::splitLearned() cuts at: "Pagan en
// efectivo · lo dijeron 3 de 5" becomes a text and its detail. Wording it differently would leave
// the home screen with the whole line as text and no detail.
QString ResearchState::learnPrompt(const QString &productName, const QUuid &questionID, const QStringList &codes)
{
    return u"Eres Tavorn, el PM del producto «"_s + productName
        + u"». No preguntes.\nLee con get_page la pregunta de research (id "_s + Uuid::lower(questionID)
        + u") y sus conversaciones ("_s + codes.join(u", "_s)
        + u").\nCon update_page en la pregunta, conservando el resto:\n1. Escribe «## Qué hemos aprendido»: de 2 a 5 "
          "líneas empezando por «- », cada una un aprendizaje en una frase llana seguida de « · lo dijeron N de M» y, "
          "si cambia algo, « · cambia S-7». Solo lo que se repite en dos o más conversaciones; lo que dijo una sola "
          "persona va después en una línea «Suelto: …».\n2. En «## Lo que creías al empezar» marca cada supuesto al "
          "principio de su línea, tras «- »: «✓ » si se confirma, «✗ » si se tumba, «? » si es dudoso; sin marca si "
          "nadie habló de ello. No cambies su texto.\nDespués propón el cambio en el producto: si la respuesta cambia "
          "una spec o una idea, añádele un comentario con add_comment citando lo aprendido y la conversación "
          "([P2](tavorn:G-12)), y añade un aviso con set_insights con la acción concreta (pasar de fase, recortar "
          "alcance, descartar). Nada de nombres reales.\nTermina con una línea: la respuesta a la pregunta, en una "
          "frase."_s;
}

// Finds a page among those of the selected product and returns a copy, which stays valid while a
// job waits. A result also proves that a product is selected; the jobs below rely on that when
// they dereference selectedProduct() right after.
std::optional<PageSummary> ResearchState::selectedPage(const QUuid &pageID) const
{
    if (!m_state.selectedProduct())
        return std::nullopt;
    for (const PageSummary &page : m_state.pages()) {
        if (page.id == pageID)
            return page;
    }
    return std::nullopt;
}

// The common part of the three jobs: runs the prompt, syncs, then attaches the page to the job.
// The parameters are taken by value because a coroutine keeps its own copies across each wait,
// while the caller's originals may be gone by then.
QCoro::Task<void> ResearchState::runJob(QString title, QString prompt, QUuid pageID, QUuid productID,
                                        bool markFromStart)
{
    // This object may be destroyed, or the session may end, during a co_await. Both are checked
    // after each one, before m_state is touched again.
    QPointer<ResearchState> self(this);
    const CancellationToken session = m_state.sessionScope();
    PMJobOrigin origin;
    origin.productID = productID;
    // The page goes in at the start only when markFromStart is set, as readConversation() does.
    // For the other jobs it is attached further down, after the run and the sync.
    const PMRun run = co_await m_state.ai().runPMJob(std::move(title), std::move(prompt), std::nullopt, true, false,
                                                     markFromStart ? std::optional<QUuid>(pageID) : std::nullopt,
                                                     std::nullopt, std::move(origin));
    if (!self || session.isCancelled())
        co_return;
    // Fetches what the job wrote before the page is offered on the job.
    co_await m_state.sync();
    if (!self || session.isCancelled())
        co_return;
    // Only this job offers the page: a refused one leaves the running job alone.
    if (run.generation != 0)
        m_state.ai().changePMJob(run.generation, [&](PMJob &job) { job.pageID = pageID; });
}

// Each job runs on for the page's product when another is selected during
// its first sync, and ends with the session.

QCoro::Task<void> ResearchState::prepareQuestion(QUuid questionID)
{
    // Looked up before the first wait, so the question text in the prompt is the one from before
    // the sync.
    const auto question = selectedPage(questionID);
    if (!question)
        co_return;
    // A copy, not a reference: if the user selects another product during the sync, the name and
    // id still belong to the page's product.
    const Product product = *m_state.selectedProduct();
    QPointer<ResearchState> self(this);
    const CancellationToken session = m_state.sessionScope();
    co_await m_state.sync();
    if (!self || session.isCancelled())
        co_return;
    co_await runJob(u"Preparar la pregunta"_s, preparePrompt(product.name, questionID, questionText(*question)),
                    questionID, product.id, false);
}

QCoro::Task<void> ResearchState::readConversation(QUuid conversationID)
{
    // The id must belong to the selected product when the job is started; otherwise the job ends
    // here with no message.
    if (!selectedPage(conversationID))
        co_return;
    const Product product = *m_state.selectedProduct();
    QPointer<ResearchState> self(this);
    const CancellationToken session = m_state.sessionScope();
    // The prompt passes no notes, only the id, so freshly pasted notes have to be synced before
    // Claude looks the page up.
    co_await m_state.sync();
    if (!self || session.isCancelled())
        co_return;
    // The true marks the conversation from the start of the run, unlike in the other two jobs.
    co_await runJob(u"Leer la conversación"_s, readPrompt(product.name, conversationID), conversationID, product.id,
                    true);
}

// Differs from the other two jobs in that its prompt names the question's conversations by code,
// so the list of them is put together between the sync and the run.
QCoro::Task<void> ResearchState::learnFromQuestion(QUuid questionID)
{
    if (!selectedPage(questionID))
        co_return;
    const Product product = *m_state.selectedProduct();
    QPointer<ResearchState> self(this);
    const CancellationToken session = m_state.sessionScope();
    co_await m_state.sync();
    // The store is read just below and may be gone after the wait, so it is checked here together
    // with the object and the session.
    if (!self || session.isCancelled() || !m_state.store())
        co_return;
    // Read after the sync (conversations noted offline have their numbers
    // now), among the question's own product's pages.
    QList<PageSummary> pages;
    // Goes through the whole store and filters by the product copied earlier, because
    // m_state.pages() could by now be those of another selected product.
    for (const LocalPage &page : m_state.store()->pages()) {
        if (page.productID == product.id)
            pages.append(page.summary());
    }
    QStringList codes;
    // A conversation that still has no code is left out, as the prompt would have nothing to call
    // it by. With codes P1 and P2 the prompt reads "(P1, P2)".
    for (const PageSummary &talk : conversationsAmong(pages, questionID)) {
        if (const auto code = talk.code())
            codes.append(*code);
    }
    co_await runJob(u"Qué hemos aprendido"_s, learnPrompt(product.name, questionID, codes), questionID, product.id,
                    false);
}

} // namespace tavorn
