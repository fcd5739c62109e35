// Documenting a product with the Anthropic key: a conversation with the model
// over the code folder, each call paid for and held to the monthly cap, whose
// last answer becomes the product's guide "Visión general".
#include "pm/PMState.h"

#include "ai/AIState.h"
#include "ai/AnthropicClient.h"
#include "ai/AnthropicError.h"
#include "ai/RepoConversation.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "platform/Error.h"

#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString overviewTitle = u"Visión general"_s;
const QString capReached = u"Has llegado a tu tope de este mes."_s;
const QString stoppedAtCap = u"Me he parado: has llegado a tu tope de este mes."_s;
const QString tooLarge = u"El repositorio es muy grande para una sola pasada."_s;
const QString productGone = u"No he podido escribir la Visión general: el producto ya no está en este ordenador."_s;
// The limit for one reply, not for the whole conversation.
constexpr int maxTokens = 16000;

} // namespace

QString PMState::documentKeySystem()
{
    return u"Eres Tavorn, el PM senior de un maker. Hablas en español de España."_s;
}

QString PMState::documentKeyRequest(const QString &productName)
{
    // The answer is stored unchanged as the page's content and the title is set separately, so a
    // heading in the text would show it twice.
    return u"Documenta el producto «"_s + productName
        + u"» a partir de este repositorio. Escribe en markdown la guía «Visión general» con estas secciones «##»: "
          "Qué es, Para quién, Qué hace hoy, Cómo está hecho, Estado y Preguntas abiertas (lista «- [ ] …»). Lee "
          "antes de afirmar nada. Responde solo con el markdown, sin título «#»."_s;
}

QCoro::Task<void> PMState::documentRepoWithKey(QString folder)
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        co_return;
    co_await documentWithKey(*product, std::move(folder));
}

QCoro::Task<void> PMState::documentWithKey(Product product, QString folder)
{
    AIState &ai = m_state.ai();
    const std::optional<QString> key = ai.anthropicKey();
    if (!key)
        co_return;
    // One job at a time, as on Claude Code: a running one keeps its record.
    // A failure is offered again on the home, with the engine chosen anew.
    AppState &state = m_state;
    // The retry goes through documentProductIn, not straight back here, so signing in to Claude
    // Code meanwhile changes the engine.
    PMJobOrigin origin{
        PMJobOrigin::home(product.id),
        [&state, product, folder] { startStateTask(state, state.pm().documentProductIn(product, folder)); },
        product.id};
    // An empty result means another job holds the place, and nothing has been spent yet.
    const std::optional<quint64> started = ai.beginPMJob(u"Documentar"_s, std::nullopt, std::move(origin));
    if (!started)
        co_return;
    const quint64 job = *started;
    // The conversation ends with the session, and on "Parar" between two
    // calls: nothing more is asked, spent or written.
    const CancellationToken session = m_state.sessionScope();
    const CancellationToken stop = ai.preparingStop(job);
    // Tells whether to stop, and on "Parar" also closes the record with its text; at the end of
    // the session it leaves the record alone. It uses the AI state, so callers test self first.
    const auto ended = [&] {
        if (session.isCancelled())
            return true;
        if (!stop.isCancelled())
            return false;
        ai.changePMJob(job, [](PMJob &record) {
            record.running = false;
            record.error = AIState::stoppedText;
        });
        return true;
    };
    // Checked before the first call, so a spent budget costs nothing more. Reaching the cap is
    // enough: 10 spent of 10 stops, 9.99 does not.
    if (ai.monthSpent() >= ai.monthlyCap()) {
        ai.changePMJob(job, [](PMJob &record) {
            record.step.clear();
            record.running = false;
            record.error = capReached;
        });
        co_return;
    }
    ai.changePMJob(job, [&](PMJob &record) {
        record.title = u"Documentar "_s + product.name;
        // Only the folder's last part is shown: "/home/ana/tienda" gives "tienda".
        record.step = u"Empiezo a leer "_s + QFileInfo(folder).fileName() + u"…"_s;
    });

    QPointer self(this);
    const AnthropicClient client(*key, ai.anthropicAPI());
    RepoReader reader = co_await RepoReader::open(folder);
    if (!self || ended())
        co_return;
    RepoConversation conversation(std::move(reader), documentKeyRequest(product.name));
    const AnthropicModel model = AnthropicModel::deep;
    std::optional<QString> answer;
    try {
        // The loop has no condition of its own: it ends with an answer, an error or a stop.
        for (int calls = 1;; ++calls) {
            const AnthropicClient::Reply reply = co_await client.message(
                model, documentKeySystem(), conversation.messages(), RepoReader::tools(), maxTokens);
            // Only the session is tested here. "Parar" has to wait until the cost is booked below,
            // because this reply is already paid for.
            if (!self || session.isCancelled())
                co_return;
            const double cost = reply.usage.dollars(model);
            // The month's total is read anew after the wait, so spending booked meanwhile is kept.
            ai.setMonthSpent(ai.monthSpent() + cost);
            ai.changePMJob(job, [&](PMJob &record) { record.dollars += cost; });
            if (ended())
                co_return;
            // The reply goes in before the tool results, since the API expects results right after
            // the turn that asked for them.
            conversation.addReply(reply);
            const QList<AnthropicClient::ToolUse> toolCalls = reply.toolUses();
            if (toolCalls.isEmpty() || reply.stopReason != u"tool_use"_s) {
                answer = reply.text();
                break;
            }
            // Of several calls in one reply, only the last one's path is shown; all of them are
            // answered.
            const QString path = RepoConversation::pathOf(toolCalls.last());
            ai.changePMJob(job, [&](PMJob &record) { record.step = u"Leyendo "_s + path + u"…"_s; });
            conversation.answer(toolCalls);
            // Tested only when another call would follow. With a cap of 10 and 9.8 spent, a reply
            // costing 0.3 stops the work if it asks for tools, but a final answer has already left
            // the loop and is kept.
            if (ai.monthSpent() >= ai.monthlyCap())
                throw Error(stoppedAtCap);
            // The last permitted call may still bring the answer; the error comes only if it asks
            // for more reading.
            if (calls == documentKeyMaxCalls)
                throw Error(tooLarge);
        }
    } catch (const std::exception &failure) {
        // A failure after a stop keeps the stop's text instead of showing as an error of its own.
        if (!self || ended())
            co_return;
        const auto *anthropic = dynamic_cast<const AnthropicError *>(&failure);
        // A rejected key is disconnected, so that a retry does not run into the same refusal.
        if (anthropic && anthropic->isUnauthorized())
            ai.disconnectAnthropic();
        const QString error = AppState::isOffline(failure) ? u"Sin conexión."_s : messageOf(failure);
        ai.changePMJob(job, [&](PMJob &record) {
            record.running = false;
            record.error = error;
        });
        co_return;
    }

    // The page goes to the product whose folder was read, even when the user
    // has moved to another one meanwhile; nothing else is written.
    const std::optional<QUuid> pageID
        = m_state.createPageIn(product.id, PageKind::doc, std::nullopt, std::nullopt, *answer);
    // Only the break leaves the loop towards this point, so the answer is set.
    if (pageID)
        m_state.saveLocal(*pageID, overviewTitle, *answer);
    // The record stops running in both cases. Without a page there is nothing to open, so it ends
    // with an error.
    ai.changePMJob(job, [&](PMJob &record) {
        record.running = false;
        if (pageID) {
            record.pageID = pageID;
            record.step = u"Listo: he escrito la Visión general."_s;
        } else {
            record.error = productGone;
        }
    });
}

} // namespace tavorn
