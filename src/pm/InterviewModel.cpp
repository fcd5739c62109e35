/*
 * Runs the interview as a chat in which each turn sends the whole conversation again. send() adds
 * the person's text, builds a prompt from all messages, the known page code and whether the
 * product still lacks a name, runs it as a job and reads the answer; markers in the answer supply
 * the page code and the names on offer. rename() applies a chosen name. Both are coroutines: after
 * their await they check that the model still exists and its scope is not cancelled before
 * touching members, and changed() reports each step.
 */
#include "pm/InterviewModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "start/ProjectState.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

const QString InterviewModel::opening
    = u"Cuéntame tu idea en dos o tres frases: qué quieres construir y para quién. Te haré las preguntas que haría "
      "un PM y la iré escribiendo en una página mientras hablamos."_s;
const QString InterviewModel::jobTitle = u"Entrevista de una idea"_s;

namespace {

const QString noAnswer = u"No he podido responder."_s;

} // namespace

// Splits an answer into its markers and the text to show: "Listo. [[S-12]]" gives the page code
// S-12 and the text "Listo.". Without markers both optional parts stay empty and only the outer
// white space goes.
InterviewAnswer InterviewAnswer::read(const QString &answer)
{
    static const QRegularExpression codeMarker(u"\\[\\[([SDVG]-\\d+)\\]\\]"_s);
    static const QRegularExpression namesMarker(u"\\[\\[Nombres:[^\\]]*\\]\\]"_s);
    InterviewAnswer read;
    QString text = answer;
    // The first code wins, and only it is taken out.
    const QRegularExpressionMatch code = codeMarker.match(text);
    if (code.hasMatch()) {
        read.pageCode = code.captured(1);
        text.remove(code.capturedStart(), code.capturedLength());
    }
    // Matched after the code is removed, so the captured offsets fit the text as it is now.
    const QRegularExpressionMatch names = namesMarker.match(text);
    if (names.hasMatch()) {
        // Cuts the 10 characters of "[[Nombres:" and the closing brackets. "[[Nombres: Luz |
        // Faro]]" yields Luz and Faro; names past the fourth are dropped.
        const QString list = names.captured().mid(10).chopped(2);
        QStringList offered;
        for (const QString &piece : list.split(u'|', Qt::SkipEmptyParts)) {
            const QString name = Text::trimBlanks(piece);
            if (!name.isEmpty() && offered.size() < 4)
                offered.append(name);
        }
        // Set even when the list is empty, in which case send() clears the earlier offers.
        read.names = offered;
        text.remove(names.capturedStart(), names.capturedLength());
    }
    read.text = Text::trimWhitespace(text);
    return read;
}

InterviewModel::InterviewModel(AppState &state, QObject *parent)
    : QObject(parent), m_state(state), m_productID(state.selectedProductID())
{
    m_messages.append({true, opening});
}

InterviewModel::~InterviewModel()
{
    m_scope.end();
}

// Looks the product up afresh on each call, so a rename shows in the next prompt and a product no
// longer in the store gives nothing.
std::optional<Product> InterviewModel::product() const
{
    if (!m_productID || !m_state.store())
        return std::nullopt;
    for (const Product &product : m_state.store()->products()) {
        if (product.id == *m_productID)
            return product;
    }
    return std::nullopt;
}

CancellationToken InterviewModel::flowToken() const
{
    return CancellationToken::either(m_scope.token(), m_state.sessionScope());
}

void InterviewModel::setDraft(const QString &draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT changed();
}

bool InterviewModel::canSend() const
{
    return !m_thinking && !Text::trimWhitespace(m_draft).isEmpty();
}

// Does not emit changed(): send() and rename() do so once their other fields are set too.
void InterviewModel::append(bool fromTavorn, const QString &text)
{
    m_messages.append({fromTavorn, text});
}

QString InterviewModel::transcript(const QList<InterviewMessage> &messages)
{
    QStringList lines;
    for (const InterviewMessage &message : messages)
        lines.append((message.fromTavorn ? u"Tavorn: "_s : u"Persona: "_s) + message.text);
    return lines.join(u"\n\n"_s);
}

// Without a code the prompt asks for the page to be created; once an answer has brought one, later
// turns ask for that page to be updated instead.
QString InterviewModel::pageLine(const std::optional<QString> &pageCode)
{
    if (pageCode)
        return u"La página de la idea es "_s + *pageCode + u": actualízala con update_page."_s;
    return u"Aún no hay página: créala con create_page (kind spec, status research, título corto de la idea; pásala a "
           "discovery cuando esté claro el problema y para quién)."_s;
}

// The marker forms asked for here must match the expressions in InterviewAnswer::read, or the page
// code and names would stay in the visible text.
QString InterviewModel::prompt(const QString &productName, const QString &transcript, const QString &pageLine,
                               bool unnamed)
{
    QString prompt
        = u"Eres Tavorn, el PM senior de un maker, y estás entrevistándole sobre una idea para el producto «"_s
        + productName
        + u"» en Tavorn (servidor MCP «tavorn»). Sigue este recorrido, un paso tras otro y sin saltarte el desafío: "
          "entender (problema, para quién, por qué ahora), desafiar (alternativas, por qué fallaría), recortar (la "
          "primera versión más pequeña que aporte) y research. No especifiques todavía ni pases nada a concept: antes "
          "hay que hablar con gente."_s
        + u"\n\nConversación hasta ahora:\n"_s + transcript + u"\n\nEn este turno:\n1. "_s + pageLine
        + u" Lee documentation_guide la primera vez. Escribe en la página lo que ya sabes, con sus secciones «##» "
          "(Resumen, Problema, Usuarios y casos de uso, Primera versión, Riesgos, Preguntas abiertas…). Al recortar, "
          "apunta las piezas de la primera versión como ideas aparte (kind spec, status research), relacionadas con "
          "la idea. Al llegar a research, crea una sola vez la pregunta de research: create_page kind doc, status "
          "draft, área «Research», título «Pregunta · <lo que hay que saber, en una frase>», relacionada con la "
          "idea, con las secciones «## Lo que decide», «## Con quién hablar», «## Lo que creías al empezar» (los "
          "supuestos de riesgo, uno por línea), «## Preguntas para la conversación» y «## Qué hemos aprendido» "
          "(vacía). Cierra diciendo que el siguiente paso es hablar con 5 personas y apuntarlo en Research; cuando "
          "sepa, pasaréis a qué construir.\n"_s
        + u"2. Responde a la persona: breve, cálido y directo, en español de España. Como mucho una o dos preguntas. "
          "Si algo no se sostiene, dilo con respeto y su porqué.\n"_s
        + u"3. Termina tu respuesta con una última línea que sea solo el código de la página entre dobles corchetes, "
          "como [[S-12]].\n"_s;
    if (unnamed) {
        prompt += u"4. El producto aún no tiene nombre. Cuando ya entiendas el problema (al recortar o antes si sale), "
                  "propón 3 o 4 nombres cortos con una línea de porqué cada uno, y añade antes del código una línea "
                  "[[Nombres: A | B | C]]. Si la persona ya ha dicho cómo se llama, pon solo ese nombre en esa "
                  "línea."_s;
    }
    return prompt;
}

QCoro::Task<void> InterviewModel::send()
{
    const QString text = Text::trimWhitespace(m_draft);
    const std::optional<Product> product = this->product();
    // Checked before the draft is cleared, so a refused send loses nothing typed.
    if (text.isEmpty() || m_thinking || !product)
        co_return;
    QPointer<InterviewModel> self(this);
    const CancellationToken scope = flowToken();
    m_draft.clear();
    append(false, text);
    m_thinking = true;
    Q_EMIT changed();

    // Built after append, so the transcript ends with the text just sent.
    const QString prompt = InterviewModel::prompt(product->name, transcript(m_messages), pageLine(m_pageCode),
                                                  ProjectState::isProvisionalName(*product));
    AIState &ai = m_state.ai();
    PMJobOrigin origin;
    origin.productID = product->id;
    // The turn's job runs to its end once begun (it writes the idea page
    // meanwhile); only its answer belongs to the open sheet.
    const PMRun run = co_await ai.runPMJob(jobTitle, prompt, std::nullopt, false, false, std::nullopt, std::nullopt,
                                           std::move(origin));
    if (!self || scope.isCancelled())
        co_return;
    // A refused job never became the visible one: the job there is another's.
    std::optional<QString> answer;
    // The job is read only while its generation is still this run's; failing that, or with a blank
    // text, noAnswer is shown.
    if (run.generation != 0 && ai.pmJobGeneration() == run.generation && ai.pmJob())
        answer = run.success ? ai.pmJob()->summary : ai.pmJob()->error;
    if (!answer || Text::trimWhitespace(*answer).isEmpty())
        answer = noAnswer;
    const InterviewAnswer read = InterviewAnswer::read(*answer);
    // An answer without a marker leaves the earlier page code in place, so the next turn does not
    // ask for a second page.
    if (read.pageCode)
        m_pageCode = read.pageCode;
    if (read.names)
        m_names = *read.names;
    append(true, read.text);
    m_thinking = false;
    Q_EMIT changed();
}

// Takes the name by value: the coroutine still uses it after the await, when a caller's string
// could be gone.
QCoro::Task<void> InterviewModel::rename(QString name)
{
    const std::optional<Product> product = this->product();
    if (!product || m_renaming)
        co_return;
    QPointer<InterviewModel> self(this);
    const CancellationToken scope = flowToken();
    m_renaming = true;
    Q_EMIT changed();
    // The message is held here until the checks below have passed, as the model may no longer
    // exist when the exception arrives.
    std::optional<QString> failure;
    try {
        co_await m_state.project().renameProvisional(product->id, name);
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (!self || scope.isCancelled())
        co_return;
    // A failure leaves the offered names in place, so another can be tried.
    if (failure) {
        append(true, *failure);
    } else {
        m_names.clear();
        append(true, u"Hecho: tu producto ya se llama **"_s + name + u"**."_s);
    }
    m_renaming = false;
    Q_EMIT changed();
}

} // namespace tavorn
