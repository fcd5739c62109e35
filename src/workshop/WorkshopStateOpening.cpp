// Opening a workshop: its worktree and branch, the record, the page moved to
// build, the workshop screen and the hidden opening turn.
#include "workshop/WorkshopState.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "start/ProjectState.h"
#include "workshop/BuildBriefs.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString needsFolder = u"Para construir, Tavorn necesita la carpeta del proyecto en este ordenador. Elígela en "
                            "Producción › Conectar servicio."_s;

// Commits and pushes are ruled out during ordinary turns because saveWorkshop and publishWorkshop
// start them when the person asks.
const QString specRules = u"Cómo trabajamos:\n"
                          "- Lee el código y sigue sus convenciones. Cuenta en dos o tres frases tu plan y empieza por "
                          "lo primero.\n"
                          "- Ve por pasos y, al terminar cada uno, compila o pasa las pruebas si el proyecto las "
                          "tiene.\n"
                          "- Cuando dudes de algo que decide la persona, pregúntalo y para; no lo inventes.\n"
                          "- Mantén viva la spec con update_page: marca [x] los criterios que cumplas; lo que se "
                          "decida en la conversación apúntalo en «## Decidido mientras se construye» (créala si no "
                          "está); las dudas sin resolver, en «## Preguntas abiertas».\n"
                          "- No hagas commits, ni subas nada, ni toques main: eso lo pide la persona con sus botones.\n"
                          "- Responde breve, en español de España."_s;

// Asks for a verdict on size before any code is touched: a large request should end with
// [[GRANDE]] alone on the last line, a small one is carried out in the same turn.
const QString changeLines
    = u"Primero decide si de verdad es un cambio pequeño (un color, un texto, un ajuste, un fallo concreto). Si es algo "
      "nuevo o grande (una función, una pantalla, un rediseño), no toques el código: explica en una o dos frases por "
      "qué conviene pensarlo como idea y termina con una última línea que sea solo [[GRANDE]].\n"
      "Si es pequeño: busca dónde está, hazlo siguiendo las convenciones del proyecto, compila o pasa las pruebas si "
      "las hay, y cuéntalo en dos frases. Si dudas de algo que decide la persona, pregúntalo. No hagas commits ni "
      "subas nada.\n"
      "Responde breve, en español de España."_s;

} // namespace

// The folder recorded for the product wins; the project folder is only the fallback. An empty
// result makes openWorkshop stop with an error message and discardWorkshop do nothing.
std::optional<QString> WorkshopState::codeFolder(const QUuid &productID) const
{
    if (std::optional<QString> folder = m_state.pm().repoFolder(productID))
        return folder;
    return m_state.project().projectFolder();
}

// Carries page ids rather than page text, so the agent reads the pages itself through get_page. A
// page without a code leaves that place in the sentence empty.
QString WorkshopState::specOpeningPrompt(const QString &productName, const PageSummary &page, const QString &branch,
                                         const QList<QUuid> &pages)
{
    QStringList ids;
    for (const QUuid &id : pages)
        ids.append(Uuid::lower(id));
    return u"Eres Tavorn, el PM del producto «"_s + productName
        + u"», y vas a construir con la persona, conversando, la spec "_s + page.code().value_or(QString()) + u" «"_s
        + page.title + u"». Estás en una copia aparte del repositorio, en la rama «"_s + branch
        + u"»: trabaja solo aquí.\nLee antes con get_page estas páginas de Tavorn: "_s + ids.join(u", "_s)
        + u". Si hay un boceto («Boceto · …»), su HTML es la referencia visual.\n"_s + specRules;
}

// Quotes the request in full, so unlike the spec prompt it needs no list of pages to read first.
QString WorkshopState::changeOpeningPrompt(const QString &productName, const PageSummary &page, const QString &branch,
                                           const QString &request)
{
    return u"Eres Tavorn, el PM del producto «"_s + productName
        + u"», y la persona te pide un cambio pequeño en el código: «"_s + request + u"». Es la tarjeta "_s
        + page.code().value_or(QString()) + u" del tablero. Estás en una copia aparte del repositorio, en la rama «"_s
        + branch + u"»: trabaja solo aquí.\n"_s + changeLines;
}

QCoro::Task<void> WorkshopState::openWorkshop(PageSummary page)
{
    // A page that already has a workshop is only shown, so its worktree is not made again and the
    // opening prompt is not sent twice.
    if (workshop(page.id)) {
        m_state.show(AppScreen::workshop(page.id));
        co_return;
    }
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        co_return;
    // The record checked above is stored only after the worktree exists. Until then this hold,
    // keyed by page, keeps a second call from making another worktree for the same page.
    const auto hold = m_openings.tryHold(page.id.toString());
    if (!hold)
        co_return;
    const std::optional<QString> folder = codeFolder(product->id);
    if (!folder) {
        m_state.sheets().setErrorMessage(needsFolder);
        co_return;
    }

    QPointer<WorkshopState> self(this);
    // The opening is the spec's: it goes on when another product is
    // selected, without taking the screen, and ends with the session.
    const CancellationToken session = m_state.sessionScope();
    const CancellationToken productScope = m_state.productScope();
    const QString code = page.code().value_or(QString());
    // Without a code the title stands alone, so the text given to branchSlug does not start with a
    // stray space.
    const QString slug = BuildBrief::branchSlug(code.isEmpty() ? page.title : code + u' ' + page.title);
    AgentWorktree worktree;
    try {
        // Nothing has been recorded yet at this point, so a failure leaves the page's status as it
        // was and it can be opened again.
        worktree = co_await makeWorktree(*folder, product->id, slug);
    } catch (const std::exception &failure) {
        // The object may have gone while the worktree was being made, so self is tested before
        // m_state is touched.
        if (self && !session.isCancelled())
            m_state.sheets().setErrorMessage(messageOf(failure));
        co_return;
    }
    if (!self || session.isCancelled())
        co_return;
    // workshopChanges and workshopDiff compare against this base. A commit hash stays put, so work
    // committed by saveWorkshop still appears in the diff. The name HEAD moves with each commit;
    // it remains only when the hash cannot be read, and then the diff covers just uncommitted
    // work.
    QString base = u"HEAD"_s;
    try {
        const QStringList head{u"rev-parse"_s, u"HEAD"_s};
        const QString read = co_await WorkshopState::git(worktree.folder, head);
        if (!read.isEmpty())
            base = read;
    } catch (const std::exception &) { }
    if (!self || session.isCancelled())
        co_return;

    // No co_await follows the check above, so the rest runs without testing self or the session
    // again.
    Workshop made;
    made.specID = page.id;
    made.folder = worktree.folder;
    made.branch = worktree.branch;
    made.base = base;
    // Stored before the screen is shown and the turn is sent; from here on, opening the page again
    // finds this record.
    storeWorkshop(made);
    if (page.status != PageStatus::build)
        m_state.setStatus(PageStatus::build, page.id);
    if (!productScope.isCancelled())
        m_state.show(AppScreen::workshop(page.id));

    // The marker at the very start of the content, as requestChange writes it, is what separates a
    // change from a spec. A page without a local copy is treated as a spec.
    const std::optional<LocalPage> local = m_state.localPage(page.id);
    QString prompt;
    if (local && local->content.startsWith(WorkshopState::changeMarker)) {
        // Marker, blank line, "Botón azul" and a final newline become just "Botón azul".
        const QString request = Text::trimWhitespace(QString(local->content).remove(WorkshopState::changeMarker));
        // Written to disk by the turn's own store, right after.
        WorkshopsBySpec workshops = m_workshops;
        // The request itself goes into the conversation, while the longer prompt built around it
        // is sent separately. The map is copied, changed and handed to setWorkshops, as
        // storeWorkshop does, rather than edited in place.
        workshops[page.id].messages.append(Workshop::Message(false, request));
        setWorkshops(workshops);
        prompt = changeOpeningPrompt(product->name, page, made.branch, request);
    } else {
        prompt = specOpeningPrompt(product->name, page, made.branch, BuildBriefs::forSpec(page, m_state).pages);
    }
    sendToWorkshop(page.id, prompt, false);
}

} // namespace tavorn
