/*
 * Supplies the Spanish wording of the product analyses: the title, detail and symbol name shown
 * for each, and the instructions sent to the AI. The short texts come from a table indexed by the
 * enum's value, while the instructions are assembled in a switch because some include the date or
 * a shared constant. A new analysis therefore needs an enumerator, an entry in cases, a table row
 * at the same position and a branch in task.
 */
#include "pm/PMAnalysis.h"

#include "pm/PMInsight.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Plain pointers to string literals, which last as long as the program, so the table can be a
// compile-time constant.
struct Facts
{
    const char16_t *title;
    const char16_t *detail;
    const char16_t *icon;
};

// Indexed by the case.
constexpr Facts facts[] = {
    {u"Auditar las specs", u"Qué le falta a cada spec para construirse: criterios, casos límite, preguntas",
     u"checklist"},
    {u"Documentación frente al código", u"Qué dice la documentación que el código no hace, y al revés",
     u"arrow.left.arrow.right"},
    {u"Preparar la próxima versión", u"Qué entra, qué falta y las notas en borrador", u"shippingbox"},
    {u"Roadmap: ahora, después, más adelante", u"Prioridades con su porqué, a partir de ideas, specs y avisos", u"map"},
    {u"Métricas de éxito", u"Cómo saber si cada área funciona, y qué medir primero", u"chart.line.uptrend.xyaxis"},
    {u"Riesgos y deuda", u"Lo que puede romperse o frenar el producto", u"exclamationmark.triangle"},
    {u"Seguridad", u"Claves expuestas, permisos de datos, entradas sin validar y dependencias", u"lock.shield"},
    {u"Resumen de la semana", u"Qué ha pasado, qué se ha movido y qué decidir", u"calendar"},
};

// Catches a missing or extra row, but not a wrong order: two swapped rows still compile and give
// each analysis the other's texts.
static_assert(std::size(facts) == std::size(PMAnalysis::cases));

// The enumerators count from 0 in declaration order, so docsVsCode is 1 and takes the second row.
// The index isn't checked, so the value must be one of the enumerators.
const Facts &factsOf(PMAnalysis analysis)
{
    return facts[size_t(PMAnalysis::Value(analysis))];
}

} // namespace

// Reads the literal up to its terminating null and copies it into a new string, as detail and icon
// do.
QString PMAnalysis::title() const
{
    return QString::fromUtf16(factsOf(*this).title);
}

QString PMAnalysis::detail() const
{
    return QString::fromUtf16(factsOf(*this).detail);
}

QString PMAnalysis::icon() const
{
    return QString::fromUtf16(factsOf(*this).icon);
}

// The result is the task line of PMState::analysisPrompt, which adds the role, the context and the
// closing format around it. It therefore holds only what is particular to the analysis.
QString PMAnalysis::task(const QString &date) const
{
    // There is no default label, so a compiler that checks enum switches can warn when a new case
    // has no branch.
    switch (m_value) {
    case specAudit:
        // The adjacent pieces join into one literal before the suffix applies. The space at the
        // end of a piece is part of the text; without it two words would run together.
        return u"Revisa una a una las specs que no están «launched», según su fase: en research y discovery, qué "
               "evidencia o supuesto falta validar; en concept, alcance, fuera de alcance, criterios y métrica; en "
               "design, pantallas y estados; en build, criterios comprobables. Para cada una deja con add_comment lo "
               "que le falta para pasar a la siguiente fase (criterios de aceptación comprobables, casos límite, "
               "estados vacíos y de error, métrica de éxito, dependencias, preguntas sin responder), citando la "
               "frase. Como mucho 4 comentarios por spec, los que más importan. No edites las specs."_s;
    // The date becomes part of the guide's title: with "3 de mayo" it reads «Documentación frente
    // al código · 3 de mayo», so runs on different days ask for differently named guides.
    case docsVsCode:
        return u"Compara la documentación con el código de este repositorio. Busca specs «launched» que el código no "
               "cumple o cumple distinto, funciones del código sin spec, y decisiones que el código contradice. "
               "Escribe la guía «Documentación frente al código · "_s
            + date
            + u"» con una tabla (qué dice Tavorn, qué hace el código, archivo) y, para lo grave, comentarios en la "
              "página afectada. Crea specs «launched» para las funciones importantes sin documentar."_s;
    // Asks for a draft version page to be created or updated, and leaves the date unused.
    case nextRelease:
        return u"Prepara la próxima versión: mira la última versión publicada, los commits y PRs desde entonces (en el "
               "repo), las specs en design y build. Crea o actualiza una página de tipo versión en borrador con "
               "Novedades, Mejoras y Correcciones (en lenguaje de quien usa el producto, enlazando las specs), y una "
               "sección «Falta antes de publicar» con lo que bloquea."_s;
    // The guide's name is fixed, without a date, so a later run is told to update the same guide.
    case roadmap:
        return u"Haz el roadmap del producto: agrupa ideas, specs en marcha, preguntas abiertas y avisos en Ahora, "
               "Después y Más adelante. Para cada cosa, una línea de por qué está ahí (impacto, esfuerzo aproximado "
               "viendo el código, dependencias) enlazando su página. Di qué dejarías fuera y por qué. Escríbelo en la "
               "guía «Roadmap» (actualízala si existe; la anterior queda en su historial)."_s;
    // Also a guide with a fixed name to update; specs in progress get their missing section as a
    // comment.
    case metrics:
        return u"Define las métricas de éxito del producto: una métrica principal y, por área, 1 o 2 que digan si "
               "funciona, con cómo medirlas con lo que hay en el código (eventos, tablas, servicios conectados) y qué "
               "falta para medirlas. Escribe la guía «Métricas de éxito» (actualízala si existe) y añade la sección "
               "«Métrica de éxito» como comentario a las specs en marcha que no la tengan."_s;
    // The title carries the date, and the most urgent findings are also asked for as notices.
    case risks:
        return u"Busca riesgos y deuda: dependencias frágiles, partes sin pruebas, seguridad y datos, procesos "
               "manuales de publicación, decisiones que habría que revisar, cosas que solo sabe una persona. "
               "Ordénalos por impacto y probabilidad. Escribe la guía «Riesgos y deuda · "_s
            + date + u"» con qué haría y cuándo, y añade como aviso los 3 más urgentes."_s;
    // Asks for reading only, and for the file and line of a secret rather than its value, so that
    // the guide doesn't repeat it.
    case security:
        return u"Haz una revisión de seguridad del código de este repositorio, solo leyendo. Busca: claves, tokens o "
               "secretos escritos en el código o en archivos de configuración subidos (no copies su valor, di solo "
               "el archivo y la línea); quién puede leer y escribir cada dato (reglas RLS y políticas de Supabase, "
               "tablas sin RLS, rutas o funciones sin comprobar la sesión, claves de servicio usadas en el cliente); "
               "entradas sin validar (formularios, APIs, SQL o HTML construidos con texto del usuario); datos "
               "personales en logs; dependencias muy viejas o con fallos conocidos; y lo que diga Producción. Quédate "
               "con los 5 hallazgos más graves como mucho; si no hay nada grave, dilo: es una respuesta válida. "
               "Escribe la guía «Seguridad · "_s
            + date
            + u"»: empieza con «Revisión automática: no sustituye a una auditoría profesional», luego una tabla "
              "(gravedad Alta/Media/Baja, qué pasa, dónde, cómo se arregla) y, por hallazgo, qué podría hacer alguien "
              "con él, en lenguaje llano. Añade con set_insights solo los de gravedad Alta, como urgent y con el "
              "título empezando por «"_s
            + PMInsight::securityPrefix + u"»."_s;
    // The date only names the guide; the period is given in words, as the last 7 days, and isn't
    // calculated from it.
    case weekly:
        return u"Haz el resumen de la semana: commits, PRs y versiones de los últimos 7 días (en el repo), páginas "
               "creadas o cambiadas, specs que avanzaron de estado y avisos abiertos. Escribe la guía «Semana del "_s
            + date
            + u"»: qué ha pasado, qué se ha movido, qué está parado y las 3 decisiones que tomaría esta semana. "
              "Breve."_s;
    }
    // Reached only when the value matches none of the cases; the task is then an empty string.
    return {};
}

} // namespace tavorn
