/*
 * Puts together the Spanish texts that hand a product's documentation to another agent. The
 * functions keep no state: each result depends only on the arguments, so the same choices and
 * product name give the same text again.
 */
#include "agents/DocumentRequest.h"

#include "github/RepoName.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tavorn::DocumentRequest {

QString prompt(const std::optional<QString> &productName, Choices choices)
{
    // The request speaks as the user, hence "mi producto"; openHint speaks to the user and says
    // "tu producto".
    const QString name = productName.value_or(u"mi producto"_s);
    QStringList lines{
        u"Documenta el producto «%1» en Tavorn (servidor MCP «tavorn») a partir del código de este repositorio."_s.arg(
            name),
        QString(),
        u"1. Lee documentation_guide de Tavorn y sigue sus reglas. Mira con product_summary y list_pages lo que ya "
        "hay, para no duplicar."_s,
        u"2. Recorre el repositorio a fondo: README y docs, configuración, rutas y pantallas, modelos de datos y "
        "migraciones, integraciones y servicios externos. Entiende qué hace el producto y para quién antes de "
        "escribir."_s,
        u"3. Propón las áreas del producto (cómo lo vería quien lo usa) y dime cuáles vas a usar antes de seguir."_s,
        u"4. Escribe en Tavorn:"_s,
    };
    // Each choice adds one item under step 4. With all three off the step still has an item,
    // because the line about the «Visión general» is added in every case.
    if (choices.specs)
        lines << u"   - Una spec en estado «done» por cada función que ya existe, con su área: qué hace, requisitos, "
                 "criterios de aceptación y notas técnicas."_s;
    if (choices.guides)
        lines << u"   - Guías de ayuda (doc) para las tareas principales de quien usa el producto, con su área."_s;
    if (choices.decisions)
        lines << u"   - Decisiones (accepted) para las elecciones importantes que se ven en el código: stack, "
                 "servicios, cómo se guardan los datos."_s;
    lines << u"   - Al final, la «Visión general» enlazando todo lo anterior."_s
          << u"5. Termina con una lista de lo que has creado y las preguntas que han quedado abiertas."_s;
    return lines.join(u'\n');
}

QString openHint(DocumentingAgent agent, const std::optional<QString> &productName)
{
    const QString name = productName.value_or(u"tu producto"_s);
    const QString proposal = u" Primero te propondrá las áreas para que las revises."_s;
    // There is no default case, so a compiler that checks enum switches can point here when an
    // agent is added.
    switch (agent) {
    case DocumentingAgent::claude:
        // The name is filled in before the proposal is appended, so arg only works on the agent's
        // own sentence.
        return u"Abre Claude, añade el código de «%1» con + › Añadir desde GitHub, activa Tavorn en las herramientas "
               "y envía esta petición."_s.arg(name)
            + proposal;
    case DocumentingAgent::cursor:
        return u"Abre en Cursor la carpeta del código de «%1» y pega esta petición en el chat del agente."_s.arg(name)
            + proposal;
    case DocumentingAgent::claudeCode:
        return u"En una terminal, entra en la carpeta del código de «%1», escribe claude y pega esta petición."_s.arg(
                   name)
            + proposal;
    case DocumentingAgent::other:
        return u"Abre tu agente en la carpeta del código de «%1» y pega esta petición."_s.arg(name) + proposal;
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<QString> cloneCommand(const std::optional<QString> &repository, const QUrl &gitHubWeb)
{
    if (!repository || !RepoName::isValid(*repository))
        return std::nullopt;
    // The trailing slash is stripped because one is added here: a web address with or without it
    // gives the same command, with a single slash before owner/name.
    return u"git clone "_s + gitHubWeb.toString(QUrl::StripTrailingSlash) + u'/' + *repository;
}

QString chipToolTip(const QString &title, bool on)
{
    // The title is lowered because it lands mid-sentence: "Guías" gives "No pedir guías" while on
    // and "Pedir también guías" while off.
    return (on ? u"No pedir "_s : u"Pedir también "_s) + title.toLower();
}

} // namespace tavorn::DocumentRequest
