/*
 * Describes to MCP clients what the backend offers: the tools with their JSON schemas, one prompt,
 * the server instructions and a writing guide, with the texts in Spanish. Small helpers build
 * schema fragments, buildTools() joins them into one array, and tools() keeps that array for the
 * life of the program; the lookup by name and writes() are derived from it, so a tool is declared
 * in one place. Kinds and statuses come from PageVocabulary, but the prose also names tools and
 * statuses literally and has to be changed along with them.
 */
#include "McpCatalog.h"

#include "PageVocabulary.h"

#include <QHash>
#include <QJsonValue>
#include <QSet>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend::McpCatalog {

namespace {

// Upper bounds that go into the schemas as maxLength, which counts characters: maxContent is
// 1,048,576 of them. The help texts for page content state the size in words, so a new limit means
// new wording there too.
constexpr int maxTitle = 200;
constexpr int maxArea = 80;
constexpr int maxContent = 1024 * 1024;
constexpr int maxCommentText = 4000;

QJsonArray list(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

// minLength is written when it is above 0, so a field built without it accepts an empty string.
// text(d, 200, 1) asks for 1 to 200 characters, while text(d, 200) allows 0 to 200.
QJsonObject text(const QString &description, int maxLength, int minLength = 0)
{
    QJsonObject schema{{"type", "string"}, {"description", description}, {"maxLength", maxLength}};
    if (minLength > 0)
        schema.insert(u"minLength"_s, minLength);
    return schema;
}

QJsonObject oneOf(const QStringList &values, const QString &description)
{
    return QJsonObject{{"type", "string"}, {"enum", list(values)}, {"description", description}};
}

// additionalProperties is false so that a misspelt argument fails validation instead of being
// ignored. `required` is left out when empty, because older JSON Schema drafts do not allow an
// empty list; object({}) thus describes a tool that takes no arguments.
QJsonObject object(const QJsonObject &properties, const QStringList &required = {})
{
    QJsonObject schema{{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
    if (!required.isEmpty())
        schema.insert(u"required"_s, list(required));
    return schema;
}

// No tool lists this argument as required, and it has no minimum length, so both a missing and an
// empty product fit the schema.
QJsonObject productArgument()
{
    return text(u"El producto: su id, su slug o su nombre. Puede omitirse cuando la cuenta tiene un solo producto."_s,
                200);
}

// `what` opens the description and the accepted forms follow after a colon, so it should be a
// short noun phrase such as "La página". The minimum of 1 applies even where the page is optional:
// leave the argument out rather than send an empty string.
QJsonObject pageArgument(const QString &what)
{
    return text(what
                    + u": el id de la página (UUID) o su código, como S-7 o G-2 (S spec, D decisión, V versión, "
                      "G guía)."_s,
                200, 1);
}

// Shared by create_page and update_page, so both take at most 50 references. An empty array fits
// the schema as well, which is a different input from leaving the argument out.
QJsonObject relatedArgument()
{
    return QJsonObject{{"type", "array"},
                       {"maxItems", 50},
                       {"items", text(u"Id o código de una página del mismo producto."_s, 200, 1)},
                       {"description", u"Páginas relacionadas del mismo producto, por id o código (S-3, D-1…)."_s}};
}

// The status enum is one flat list and the schema does not tie it to the kind, so this text tells
// the client which statuses belong to which kind. It reads like "Estado, según el tipo (spec:
// research, …; decision: …).", with "; " between kinds and ", " between statuses.
QString statusHelp()
{
    QStringList parts;
    for (const PageKindWords &kind : PageVocabulary::kinds())
        parts.append(kind.kind + u": "_s + kind.statuses.join(u", "_s));
    return u"Estado, según el tipo ("_s + parts.join(u"; "_s) + u")."_s;
}

// Every tool is declared non-destructive and closed-world; the read-only flag also serves as the
// idempotent one, so a writing tool does not promise that a repeated call is harmless. writes()
// reads readOnlyHint back, so the flag matters inside the backend as well as to clients.
QJsonObject hints(bool readOnly)
{
    return QJsonObject{
        {"readOnlyHint", readOnly}, {"destructiveHint", false}, {"idempotentHint", readOnly}, {"openWorldHint", false}};
}

QJsonObject toolEntry(const QString &name, const QString &title, const QString &description, const QJsonObject &schema,
                      bool readOnly)
{
    return QJsonObject{{"name", name},
                       {"title", title},
                       {"description", description},
                       {"inputSchema", schema},
                       {"annotations", hints(readOnly)}};
}

QJsonArray buildTools()
{
    // Names the four kinds by hand, while the enum beside it comes from
    // PageVocabulary::kindNames(). A kind added to the vocabulary would be accepted by the schema
    // but not explained here.
    const QString kindHelp = u"Tipo de página: spec (una función del producto), decision (una elección y su porqué), "
                             "changelog (una versión publicada) o doc (una guía)."_s;
    // The schema of one entry in set_insights. Its last argument lists the five required fields;
    // `page` is missing from that list because an insight may concern the whole product.
    const QJsonObject insight
        = object({{"kind",
                   oneOf({u"urgent"_s, u"review"_s, u"idea"_s},
                         u"urgent: algo se rompe o llega tarde; review: algo se puede mejorar; idea: una propuesta "
                         "de producto."_s)},
                  {"title", text(u"Una línea. Un aviso de seguridad empieza por «Seguridad: »."_s, maxTitle, 1)},
                  {"reason", text(u"Por qué importa, en una o dos frases."_s, maxCommentText, 1)},
                  {"action_label", text(u"La acción propuesta, en pocas palabras (se muestra en un botón)."_s, 60, 1)},
                  {"action_prompt",
                   text(u"La instrucción que seguiría la IA si el usuario pide esa acción."_s, maxCommentText, 1)},
                  {"page", pageArgument(u"Opcional, la página a la que se refiere el aviso"_s)}},
                 {u"kind"_s, u"title"_s, u"reason"_s, u"action_label"_s, u"action_prompt"_s});
    // The last argument of each entry is its read-only flag, and a wrong value there changes what
    // writes() returns. Names in a `required` list must match the property keys exactly, since
    // nothing here compares the two. In list_pages the 200 pages for an omitted limit are stated
    // in the description alone: the schema has a range of 1 to 500 but no default. In update_page
    // the area is typed by hand because it also accepts null, which text() cannot express.
    return QJsonArray{
        toolEntry(u"documentation_guide"_s, u"Guía de documentación"_s,
                  u"Cómo se documenta un producto en Tavorn: tipos de página, estados, áreas, códigos y estilo. "
                  "Léela antes de escribir."_s,
                  object({}), true),
        toolEntry(u"product_summary"_s, u"Resumen del producto"_s,
                  u"Lo que hay en un producto: páginas por tipo y estado, áreas, la Visión general, lo último que "
                  "ha cambiado y los avisos abiertos. Sin producto, y con varios en la cuenta, lista los productos."_s,
                  object({{"product", productArgument()}}), true),
        toolEntry(u"list_pages"_s, u"Listar páginas"_s,
                  u"Las páginas de un producto sin su texto (id, código, título, tipo, estado, área, relaciones), "
                  "con filtros opcionales."_s,
                  object({{"product", productArgument()},
                          {"kind", oneOf(PageVocabulary::kindNames(), kindHelp)},
                          {"status", oneOf(PageVocabulary::allStatuses(), statusHelp())},
                          {"area", text(u"Solo las páginas de esta área."_s, maxArea)},
                          {"search",
                           text(u"Solo las páginas cuyo título contiene este texto (sin distinguir "
                                "mayúsculas)."_s,
                                maxTitle)},
                          {"limit",
                           QJsonObject{{"type", "integer"},
                                       {"minimum", 1},
                                       {"maximum", 500},
                                       {"description", u"Como mucho tantas páginas (200 si se omite)."_s}}}}),
                  true),
        toolEntry(u"get_page"_s, u"Leer una página"_s,
                  u"Una página entera: su texto en Markdown, sus datos, sus páginas relacionadas y los comentarios "
                  "abiertos."_s,
                  object({{"page", pageArgument(u"La página"_s)}, {"product", productArgument()}}, {u"page"_s}), true),
        toolEntry(
            u"create_page"_s, u"Crear una página"_s,
            u"Crea una página en el producto. Tavorn le da su número y su código; la página queda marcada "
            "como escrita con IA hasta que alguien la revise."_s,
            object({{"product", productArgument()},
                    {"title", text(u"El título, sin el código."_s, maxTitle, 1)},
                    {"kind", oneOf(PageVocabulary::kindNames(), kindHelp)},
                    {"status",
                     oneOf(PageVocabulary::allStatuses(), statusHelp() + u" Si se omite, el inicial del tipo."_s)},
                    {"area",
                     text(u"El área del producto a la que pertenece, como la ve quien lo usa "
                          "(por ejemplo «Pagos»)."_s,
                          maxArea)},
                    {"content",
                     text(u"El texto en Markdown, sin repetir el título como encabezado. Como "
                          "mucho 1 MB."_s,
                          maxContent)},
                    {"parent", pageArgument(u"Opcional, la página dentro de la que va"_s)},
                    {"related", relatedArgument()}},
                   {u"title"_s, u"kind"_s}),
            false),
        toolEntry(u"update_page"_s, u"Cambiar una página"_s,
                  u"Cambia lo que se indique de una página (título, texto, estado, área, tipo, relaciones); lo demás "
                  "queda igual. El texto anterior se guarda en el historial de la página. No borra páginas."_s,
                  object({{"page", pageArgument(u"La página"_s)},
                          {"product", productArgument()},
                          {"title", text(u"El título nuevo."_s, maxTitle, 1)},
                          {"content",
                           text(u"El texto nuevo entero, en Markdown (sustituye al anterior). Como mucho "
                                "1 MB."_s,
                                maxContent)},
                          {"kind", oneOf(PageVocabulary::kindNames(), kindHelp)},
                          {"status", oneOf(PageVocabulary::allStatuses(), statusHelp())},
                          {"area",
                           QJsonObject{{"type", QJsonArray{u"string"_s, u"null"_s}},
                                       {"maxLength", maxArea},
                                       {"description", u"El área nueva; null o un texto vacío la quitan."_s}}},
                          {"related", relatedArgument()}},
                         {u"page"_s}),
                  false),
        toolEntry(u"add_comment"_s, u"Comentar una página"_s,
                  u"Deja un comentario en una frase de una página, sin cambiar la página. El usuario lo verá junto "
                  "a esa frase."_s,
                  object({{"page", pageArgument(u"La página"_s)},
                          {"product", productArgument()},
                          {"quote",
                           text(u"La frase exacta de la página a la que se refiere, copiada tal cual del "
                                "texto que da get_page."_s,
                                maxCommentText, 1)},
                          {"body", text(u"El comentario: corto, concreto y con su porqué."_s, maxCommentText, 1)}},
                         {u"page"_s, u"quote"_s, u"body"_s}),
                  false),
        toolEntry(u"set_insights"_s, u"Dejar avisos"_s,
                  u"Deja avisos («insights») para el producto: lo más importante que haría un PM ahora. Un aviso "
                  "con el mismo título que uno abierto no se repite."_s,
                  object({{"product", productArgument()},
                          {"insights",
                           QJsonObject{{"type", "array"},
                                       {"minItems", 1},
                                       {"maxItems", 5},
                                       {"items", insight},
                                       {"description", u"Entre 1 y 5 avisos."_s}}}},
                         {u"insights"_s}),
                  false),
    };
}

// An empty product reads "este producto"; a name such as Tienda reads "el producto «Tienda»". The
// steps call tools by name and use the statuses «launched» and «accepted», so renaming any of
// these means editing this text. It asks for at most 3 insights, within the 5 that the
// set_insights schema allows.
QString promptText(const QString &product)
{
    // The name is filled into this short phrase and then concatenated, so a "%1" typed in a
    // product name is not taken for a placeholder in the long text.
    const QString which = product.isEmpty() ? u"este producto"_s : u"el producto «%1»"_s.arg(product);
    return u"Eres Tavorn, el PM senior de "_s + which
        + u". Documenta el producto en Tavorn (servidor MCP «tavorn») a partir del código que tienes delante."
          "\n\n"
          "1. Lee documentation_guide y síguela. Mira con product_summary y list_pages lo que ya hay para no "
          "duplicar: cambia con update_page lo que ya exista.\n"
          "2. Recorre el repositorio: README y docs, configuración, rutas y pantallas, modelos de datos, "
          "integraciones. Entiende qué hace el producto y para quién.\n"
          "3. Decide entre 3 y 8 áreas, como las vería quien usa el producto.\n"
          "4. Escribe con create_page: una spec en fase «launched» por cada función que ya existe (con su área), "
          "decisiones «accepted» para las elecciones importantes que se ven en el código y, al final, la guía "
          "«Visión general» enlazando todo.\n"
          "5. Deja como mucho 3 avisos con set_insights: lo más importante que haría un PM ahora, con su porqué y "
          "la acción que harías.\n"
          "Termina con un resumen de dos líneas."_s;
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// initialisation of a local static is thread-safe.
const QJsonArray &tools()
{
    static const QJsonArray all = buildTools();
    return all;
}

namespace {

// The tools by name, looked up on every call.
const QHash<QString, QJsonObject> &toolsByName()
{
    // Filled once from tools(), which builds the array first if nobody has asked for it yet. Names
    // must be unique: with a duplicate, the later entry would replace the earlier one here while
    // tools() still listed both.
    static const QHash<QString, QJsonObject> byName = [] {
        QHash<QString, QJsonObject> found;
        for (const QJsonValue &entry : tools())
            found.insert(entry[u"name"_s].toString(), entry.toObject());
        return found;
    }();
    return byName;
}

} // namespace

// An unknown name gives an empty object, which is how a caller can tell that the tool does not
// exist.
QJsonObject tool(const QString &name)
{
    return toolsByName().value(name);
}

// True for create_page, update_page, add_comment and set_insights. An unknown name gives false
// just as a reading tool does, so false does not show that the tool exists; tool() answers that.
bool writes(const QString &toolName)
{
    static const QSet<QString> writing = [] {
        QSet<QString> found;
        for (auto it = toolsByName().cbegin(); it != toolsByName().cend(); ++it) {
            // The default of true leaves an entry without the hint out of the set. toolEntry()
            // puts the hint in every entry, so the default does not come into play for the tools
            // built above.
            if (!it.value()[u"annotations"_s][u"readOnlyHint"_s].toBool(true))
                found.insert(it.key());
        }
        return found;
    }();
    return writing.contains(toolName);
}

// The name "documentar" is repeated in hasPrompt() and the argument key "producto" in
// promptMessages(). Changing either here alone would advertise a prompt or an argument that those
// functions do not recognise.
const QJsonArray &prompts()
{
    static const QJsonArray all{QJsonObject{
        {"name", "documentar"},
        {"title", u"Documentar el producto"_s},
        {"description",
         u"Pide a la IA que documente el producto en Tavorn a partir de su código: specs de lo que "
         "ya existe, decisiones, la Visión general y unos pocos avisos."_s},
        {"arguments",
         QJsonArray{QJsonObject{
             {"name", "producto"}, {"description", u"El nombre del producto (opcional)."_s}, {"required", false}}}}}};
    return all;
}

// An exact, case-sensitive comparison with the single name that prompts() lists. A second prompt
// needs a case here and a choice by name in promptMessages().
bool hasPrompt(const QString &name)
{
    return name == u"documentar";
}

// The name is ignored because there is one prompt, so any name gets the same text; a caller that
// must refuse unknown prompts has to ask hasPrompt() first. The result is a single user message.
QJsonArray promptMessages(const QString &, const QJsonObject &arguments)
{
    // A missing or non-string value becomes an empty string, which promptText() words as "este
    // producto". Trimming comes before the cut, so outer spaces do not use up the 200 characters,
    // the same limit as in productArgument().
    const QString product = arguments.value(u"producto"_s).toString().trimmed().left(200);
    return QJsonArray{
        QJsonObject{{"role", "user"}, {"content", QJsonObject{{"type", "text"}, {"text", promptText(product)}}}}};
}

// A short form of the advice in documentationGuide(), which it tells the client to read first. The
// tool names are literal and must match those in buildTools().
QString instructions()
{
    return u"Tavorn guarda la documentación de los productos del usuario como páginas en Markdown. Lee primero "
           "documentation_guide; mira con product_summary y list_pages lo que ya hay antes de escribir. Las páginas "
           "se nombran por su id o por su código (S-7). No se pueden borrar páginas."_s;
}

// The list of kinds and statuses is generated from PageVocabulary on each call, while the
// explanation of the spec phases and the section headings below are fixed prose. A changed status
// therefore shows up in the list by itself but has to be edited by hand in the paragraph that
// follows it.
QString documentationGuide()
{
    QStringList kinds;
    for (const PageKindWords &kind : PageVocabulary::kinds()) {
        // All five values go into one arg() call, which replaces the placeholders in a single
        // pass, so a "%" inside a label or status is not expanded again. With the prefix S the
        // code is shown as "S-N", where N stands for the page's number.
        kinds.append(u"- %1 (código %2-N, «%3»): estados %4; una página nueva empieza en %5."_s.arg(
            kind.kind, kind.prefix, kind.label, kind.statuses.join(u", "_s), kind.initialStatus));
    }
    // The generated lines are joined with single newlines to form one Markdown list. The blank
    // lines that set it off belong to the literals before and after it, so they must stay when
    // those texts are edited.
    return u"# Cómo se documenta un producto en Tavorn\n\n"
           "Tavorn guarda el producto como páginas en Markdown, en español. Cada página tiene un tipo, un estado, "
           "un área opcional y páginas relacionadas; Tavorn le da un número dentro de su tipo y el código que lo "
           "nombra (S-7, D-2). Lo que escribes queda marcado como escrito con IA hasta que el usuario lo revise, y "
           "el texto anterior de una página se guarda en su historial.\n\n"
           "## Tipos y estados\n\n"_s
        + kinds.join(u'\n')
        + u"\n\nLas fases de una spec, en orden: research (se entiende el problema), discovery (se valida el "
          "supuesto de más riesgo), concept (alcance y criterios de aceptación), design (pantallas y estados), "
          "build (en construcción), launched (ya existe en el producto). Lo que ya funciona en el código es una "
          "spec «launched».\n\n"
          "## Áreas\n\n"
          "Entre 3 y 8 áreas por producto, nombradas como las ve quien lo usa («Pagos», «Cuenta», «Catálogo»), no "
          "como carpetas del código. Cada spec lleva su área; usa siempre el mismo nombre para la misma área.\n\n"
          "## Qué escribir\n\n"
          "- Una spec por función: «## Para quién y qué problema resuelve», «## Cómo funciona» (lo que ve y hace "
          "el usuario, paso a paso), «## Criterios de aceptación» (una lista comprobable), «## Casos límite» y, si "
          "las hay, «## Preguntas abiertas».\n"
          "- Una decisión por elección importante (tecnología, servicio, modelo de datos, precio): «## Contexto», "
          "«## Decisión», «## Alternativas» y «## Consecuencias». Las que ya se ven en el código están «accepted».\n"
          "- Una versión (changelog) por entrega publicada: lo que entra, en frases que entienda el usuario.\n"
          "- La guía «Visión general» (tipo doc): qué es el producto y para quién, sus áreas con sus specs y las "
          "decisiones clave. Escríbela al final y relaciónala con las páginas que nombra.\n\n"
          "## Estilo\n\n"
          "- El título va sin código y sin repetirse como encabezado en el texto. Secciones con «## ».\n"
          "- Frases cortas y concretas, en el idioma del usuario; nada inventado: si algo no se sabe, va en "
          "preguntas abiertas.\n"
          "- Enlaza páginas con «related» (por id o código) en lugar de copiar su texto.\n"
          "- Antes de crear, busca con list_pages: si ya existe una página de lo mismo, cámbiala con update_page. "
          "create_page no crea dos páginas del mismo tipo con el mismo título.\n"
          "- Comentarios (add_comment): sobre una frase exacta de la página, sin cambiarla. Avisos (set_insights): "
          "como mucho unos pocos, lo más importante, con su porqué y la acción que harías.\n"_s;
}

} // namespace tavorn::devbackend::McpCatalog
