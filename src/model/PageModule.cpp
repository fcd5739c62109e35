/*
 * Holds the catalogue of ready-made sections and picks the ones that suit a page's kind and
 * status. The lists are built once, on first use, and handed out by reference; modules() joins
 * them into a new list, from which suggested() takes the start. A section is recognised in a text
 * by its heading alone, so the titles here are also search keys: after a title is changed, texts
 * that hold the old heading no longer count as having that section.
 */
#include "model/PageModule.h"

#include <QRegularExpression>

namespace tavorn {

using namespace Qt::StringLiterals;

// Adds no blank line before the heading or after the body, so whoever inserts the result has to
// see that it starts on a line of its own. The heading has the form headingRange() looks for, so
// isPresent() finds it afterwards.
QString PageModule::markdown() const
{
    return u"## "_s + title + u'\n' + body;
}

// Looks at the title only, not at the id or body. "Problema" is in both the idea and the spec
// list, so a page that got it as an idea already counts as having the spec's module of that title.
bool PageModule::isPresent(const QString &text) const
{
    return headingRange(title, text).has_value();
}

// Positions count UTF-16 units, as QString indexes do. For the title "Notas" and the text "a\n##
// Notas  \nb" the range starts at 2 and is 10 long: eight for the heading and two for its trailing
// blanks. "### Notas" doesn't match, because a blank or tab must follow the second hash.
std::optional<TextRange> PageModule::headingRange(const QString &title, const QString &text)
{
    // (*ANY): a heading ends at any line break, \r\n included.
    const QRegularExpression heading(u"(*ANY)^##[ \t]+"_s + QRegularExpression::escape(title) + u"[ \t]*$"_s,
                                     QRegularExpression::MultilineOption);
    if (!heading.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = heading.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return TextRange{match.capturedStart(), match.capturedLength()};
}

// The order of the parts is the order of the result, and suggested() depends on it. The status
// matters only for a spec and is used as given: PageStatus::normalized() is what turns an old spec
// status into a phase.
QList<PageModule> PageModule::modules(PageKind kind, PageStatus status)
{
    switch (kind) {
    case PageKind::spec:
        // value() gives an empty list for a status without an entry, such as concept or build, so
        // nothing is put in front. A spec in research gets 1 + 3 + 2 = 6 modules, one in design 1
        // + 12 + 2 = 15, and one in concept 12 + 2 = 14.
        return phase().value(status) + (status.isIdea() ? idea() : spec()) + general();
    case PageKind::decision:
        return decision() + general();
    case PageKind::changelog:
        return version() + general();
    case PageKind::doc:
        return guide() + general();
    }
    Q_UNREACHABLE();
}

// A phase module takes one of the three places. Research gives "Lo que sabemos", "Problema" and
// "Para quién"; concept, without a phase module, gives "Resumen", "Problema" and "Objetivos y cómo
// los mediremos". Reordering a list therefore changes what is suggested.
QList<PageModule> PageModule::suggested(PageKind kind, PageStatus status)
{
    return modules(kind, status).mid(0, 3);
}

// Only modules() for a spec reads this map. Each entry is a list, so a phase can take more modules
// without a change to the code that joins them.
const QHash<PageStatus, QList<PageModule>> &PageModule::phase()
{
    static const QHash<PageStatus, QList<PageModule>> map{
        {PageStatus::research,
         {
             {u"fase-evidencia"_s, u"Lo que sabemos"_s, u"magnifyingglass"_s,
              u"Notas de entrevistas, datos y señales, con su fuente"_s,
              u"_Qué hemos visto u oído, y de dónde sale. Una línea por evidencia._\n\n- \n"_s},
         }},
        {PageStatus::discovery,
         {
             {u"fase-hipotesis"_s, u"Hipótesis y cómo validarlas"_s, u"flask"_s,
              u"Supuestos, su riesgo y la forma más barata de comprobarlos"_s,
              u"| Supuesto | Riesgo | Cómo validarlo barato | Estado |\n|---|---|---|---|\n|  | Alto |  | Sin hacer |\n"_s},
         }},
        {PageStatus::design,
         {
             {u"fase-pantallas"_s, u"Pantallas y estados"_s, u"rectangle.on.rectangle"_s,
              u"Cada pantalla con sus estados vacío, carga y error, y su marco de Figma"_s,
              u"| Pantalla | Vacío | Carga | Error | Figma |\n|---|---|---|---|---|\n|  |  |  |  |  |\n"_s},
         }},
        {PageStatus::launched,
         {
             {u"fase-resultados"_s, u"Resultados y aprendizajes"_s, u"chart.line.uptrend.xyaxis"_s,
              u"Qué dice la métrica después de lanzar y qué se aprendió"_s,
              u"_Métrica antes y después, y qué haríamos distinto._\n"_s},
         }},
    };
    return map;
}

// Used for a spec in research or discovery in place of the longer spec() list, not in addition to
// it.
const QList<PageModule> &PageModule::idea()
{
    static const QList<PageModule> list{
        {u"idea-problema"_s, u"Problema"_s, u"exclamationmark.circle"_s,
         u"Qué problema resolvería, en una o dos frases"_s,
         u"_Qué problema resolvería. Con una o dos frases basta._\n"_s},
        {u"idea-quien"_s, u"Para quién"_s, u"person.2"_s, u"Quién lo tiene y cómo lo resuelve hoy"_s,
         u"_Quién tiene el problema y cómo lo resuelve hoy._\n"_s},
        {u"idea-notas"_s, u"Notas"_s, u"note.text"_s, u"Lo que se te ocurra: enlaces, capturas, ejemplos"_s, u"- \n"_s},
    };
    return list;
}

// Used for a spec once its status is no longer research or discovery. Subheadings inside a body
// are level 3 on purpose of structure: PageSections::section() ends a section at the next "## "
// line, so a level-2 heading in a body would cut the section short.
const QList<PageModule> &PageModule::spec()
{
    static const QList<PageModule> list{
        {u"spec-resumen"_s, u"Resumen"_s, u"text.alignleft"_s, u"Qué se va a construir, para quién y por qué ahora"_s,
         u"_En dos o tres frases: qué vamos a construir, para quién y por qué ahora._\n"_s},
        {u"spec-problema"_s, u"Problema"_s, u"exclamationmark.circle"_s,
         u"Quién tiene el problema y qué le cuesta, con pruebas"_s,
         u"_Quién tiene el problema, cómo lo resuelve hoy y qué le cuesta. Aporta pruebas: datos, mensajes de clientes, peticiones de soporte._\n"_s},
        {u"spec-objetivos"_s, u"Objetivos y cómo los mediremos"_s, u"target"_s,
         u"Métricas con su valor de hoy y el objetivo"_s,
         u"| Métrica | Ahora | Objetivo |\n| --- | --- | --- |\n|  |  |  |\n"_s},
        {u"spec-fuera"_s, u"Fuera de alcance"_s, u"nosign"_s, u"Lo que no se hace en esta versión"_s,
         u"_Lo que deliberadamente no se hace en esta versión, para que nadie lo dé por supuesto._\n- \n"_s},
        {u"spec-usuarios"_s, u"Usuarios y casos de uso"_s, u"person.2"_s, u"Historias: como…, quiero…, para…"_s,
         u"- Como …, quiero …, para …\n"_s},
        {u"spec-requisitos"_s, u"Requisitos"_s, u"list.bullet.rectangle"_s,
         u"Imprescindibles y deseables, como casillas"_s, u"### Imprescindibles\n- [ ] \n\n### Deseables\n- [ ] \n"_s},
        {u"spec-criterios"_s, u"Criterios de aceptación"_s, u"checkmark.seal"_s,
         u"Cuándo está terminada: dado…, cuando…, entonces…"_s, u"- [ ] Dado …, cuando …, entonces …\n"_s},
        {u"spec-diseno"_s, u"Diseño y experiencia"_s, u"paintbrush"_s, u"Flujo, estados vacíos y de error, maquetas"_s,
         u"_Flujo principal, estados vacíos y de error, enlaces a maquetas._\n"_s},
        {u"spec-tecnico"_s, u"Notas técnicas"_s, u"wrench.and.screwdriver"_s,
         u"Dependencias, datos, rendimiento, seguridad"_s,
         u"_Dependencias, datos que se tocan, rendimiento, seguridad y privacidad._\n"_s},
        {u"spec-riesgos"_s, u"Riesgos"_s, u"exclamationmark.triangle"_s, u"Qué puede salir mal y cómo se reduce"_s,
         u"| Riesgo | Probabilidad | Cómo lo reducimos |\n| --- | --- | --- |\n|  |  |  |\n"_s},
        {u"spec-lanzamiento"_s, u"Lanzamiento"_s, u"paperplane"_s, u"Fases, a quién se avisa y qué se mira después"_s,
         u"_Fases (beta, todos), a quién se avisa y qué se mira la primera semana._\n"_s},
        {u"spec-preguntas"_s, u"Preguntas abiertas"_s, u"questionmark.circle"_s,
         u"Lo que falta por resolver (sale en la portada)"_s, u"- [ ] \n"_s},
    };
    return list;
}

// The options and consequences bodies hold several "###" parts that still belong to one section.
// The options in the first are the same three that head the columns of the comparison table, so
// the two templates need to change together.
const QList<PageModule> &PageModule::decision()
{
    static const QList<PageModule> list{
        {u"dec-contexto"_s, u"Contexto"_s, u"text.alignleft"_s, u"Qué pasa y por qué hay que decidir ahora"_s,
         u"_Qué está pasando y por qué hay que decidir ahora. Qué restricciones hay (plazo, dinero, equipo)._\n"_s},
        {u"dec-criterios"_s, u"Qué nos importa"_s, u"list.number"_s,
         u"Criterios para comparar, de más a menos importante"_s,
         u"_Los criterios con los que se comparan las opciones, de más a menos importante._\n- \n"_s},
        {u"dec-opciones"_s, u"Opciones"_s, u"square.split.2x1"_s, u"Cada opción con lo que tiene a favor y en contra"_s,
         u"### Opción A: \n- A favor: \n- En contra: \n\n### Opción B: \n- A favor: \n- En contra: \n\n### No hacer nada\n- A favor: \n- En contra: \n"_s},
        {u"dec-comparacion"_s, u"Comparación"_s, u"tablecells"_s, u"Tabla de opciones frente a criterios"_s,
         u"| Criterio | Opción A | Opción B | No hacer nada |\n| --- | --- | --- | --- |\n|  |  |  |  |\n"_s},
        {u"dec-decision"_s, u"Decisión"_s, u"checkmark.circle"_s, u"Qué se elige y por qué"_s,
         u"Elegimos **…** porque …\n"_s},
        {u"dec-consecuencias"_s, u"Consecuencias"_s, u"arrow.triangle.branch"_s,
         u"Lo que se gana, lo que se pierde y qué hacer ahora"_s,
         u"### Lo que ganamos\n- \n\n### Lo que aceptamos perder\n- \n\n### Qué hay que hacer ahora\n- [ ] \n"_s},
        {u"dec-revisar"_s, u"Cuándo revisarla"_s, u"calendar"_s, u"Qué tendría que pasar para replantearla"_s,
         u"_Qué tendría que pasar para replantear esta decisión (una métrica, una fecha, un cambio en el mercado)._\n"_s},
    };
    return list;
}

// An untouched "- " line in these bodies yields no item from PageSections::bullets(), so a section
// fresh from the template reads as empty there.
const QList<PageModule> &PageModule::version()
{
    static const QList<PageModule> list{
        {u"ver-novedades"_s, u"Novedades"_s, u"sparkles"_s, u"Lo nuevo que trae la versión"_s, u"- \n"_s},
        {u"ver-mejoras"_s, u"Mejoras"_s, u"arrow.up.circle"_s, u"Lo que ya existía y ahora va mejor"_s, u"- \n"_s},
        {u"ver-correcciones"_s, u"Correcciones"_s, u"ladybug"_s, u"Fallos arreglados"_s, u"- \n"_s},
        {u"ver-afecta"_s, u"Cambios que te afectan"_s, u"exclamationmark.triangle"_s,
         u"Lo que deja de funcionar igual y qué hacer"_s,
         u"_Lo que deja de funcionar igual y qué tiene que hacer quien usa el producto._\n- \n"_s},
    };
    return list;
}

// With no phase module for a doc, the first three entries are exactly what an empty guide
// suggests.
const QList<PageModule> &PageModule::guide()
{
    static const QList<PageModule> list{
        {u"guia-antes"_s, u"Antes de empezar"_s, u"checklist"_s, u"Lo que hace falta: plan, permisos, datos"_s,
         u"_Lo que hace falta: plan, permisos, datos a mano._\n- \n"_s},
        {u"guia-pasos"_s, u"Pasos"_s, u"list.number"_s, u"Lo que hay que hacer, en orden"_s, u"1. \n2. \n3. \n"_s},
        {u"guia-funciona"_s, u"Cómo saber que ha funcionado"_s, u"checkmark.circle"_s,
         u"Lo que deberías ver al terminar"_s, u"_Lo que deberías ver al terminar._\n"_s},
        {u"guia-falla"_s, u"Si algo falla"_s, u"wrench.and.screwdriver"_s, u"Problemas habituales y cómo arreglarlos"_s,
         u"| Qué ves | Por qué pasa | Cómo arreglarlo |\n| --- | --- | --- |\n|  |  |  |\n"_s},
        {u"guia-faq"_s, u"Preguntas frecuentes"_s, u"questionmark.bubble"_s, u"Dudas habituales con respuesta corta"_s,
         u"**¿…?**\n_Respuesta corta._\n"_s},
    };
    return list;
}

// Comes last for each kind, after at least three other modules, so these two never reach
// suggested().
const QList<PageModule> &PageModule::general()
{
    static const QList<PageModule> list{
        {u"tareas"_s, u"Tareas"_s, u"checklist"_s, u"Lista de cosas por hacer"_s, u"- [ ] \n"_s},
        {u"relacionado"_s, u"Relacionado"_s, u"link"_s, u"Enlaces a otras páginas o webs"_s, u"- \n"_s},
    };
    return list;
}

} // namespace tavorn
