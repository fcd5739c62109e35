/*
 * Composes the Spanish prompts for two AI jobs: drawing a sketch, and recording which version was
 * chosen. Pages are passed by id, for the AI to read with get_page and fill with update_page, so
 * their content is not copied into the prompt. Product names and spec titles go through
 * PromptQuote::clean before they are quoted. The page format asked for here is the one SketchPage
 * and SketchComment parse, so the wording and those readers must change together.
 */
#include "sketches/SketchPrompts.h"

#include "platform/Uuid.h"
#include "pm/PromptQuote.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tavorn::SketchPrompts {

// Joins the parts in working order: what to read, where the style comes from, what to carry over
// from an earlier version, then what to draw and how to store it. The page `sketchID` is
// overwritten whole, while the previous sketch is only read.
QString sketch(const QString &productName, const QUuid &specID, bool hasCodeFolder,
               const std::optional<QUuid> &previousSketchID, const QUuid &sketchID)
{
    QString prompt = u"Eres Tavorn, el PM del producto «"_s + PromptQuote::clean(productName)
        + u"», y vas a bocetar una spec. No preguntes.\nLee con get_page la spec (id "_s + Uuid::lower(specID)
        + u"), product_summary, las decisiones y lo aprendido en Research (páginas del área «Research») que tengan que "
          "ver.\n"_s;
    // The first text speaks of "this folder", so pass true only when the job runs inside the
    // product's code. The other gives a neutral style to use in its place.
    prompt += hasCodeFolder
        ? u"Antes de dibujar, saca del código de esta carpeta el sistema de diseño: colores, tipografía, espaciados, "
          "radios y componentes (botones, tarjetas, listas, campos) y cómo son las pantallas que ya existen. Úsalo tal "
          "cual para que el boceto parezca ya parte del producto."_s
        : u"No hay código del producto: usa un estilo sobrio y neutro (gris, una sola tipografía del sistema, un color "
          "de acción)."_s;
    prompt += u'\n';
    // The authors' names are those SketchComment::line() writes: remarks by "Tú" are binding,
    // those by "Tavorn" apply only if they still make sense. Without an earlier version nothing is
    // added, so the prompt does not send the AI to a page that does not exist.
    if (previousSketchID) {
        prompt += u"Hay una versión anterior (id "_s + Uuid::lower(*previousSketchID)
            + u"): léela con get_page y parte de ella. Aplica todos sus «## Comentarios» (los de «Tú» son de la persona "
              "y mandan; los de «Tavorn», si siguen teniendo sentido) y di en las notas cómo has resuelto cada uno."_s;
    }
    // Several phrases here are a contract with the parsers. SketchPage::html() returns only the
    // first "```html" block, hence a single document holding all screens; the two headings are the
    // sections that notes() and comments() look up; and the "- [x,y] Tavorn: … — Fuente: …"
    // pattern is what SketchComment::read() splits. Points are asked for in pixels of the HTML
    // document because pins are placed in those units. The scales shrink the larger frames:
    // 1280×800 at 0.5 takes 640×400, and 900×600 at 0.6 takes 540×360.
    prompt
        += u"\nDibuja las pantallas que necesita la spec, incluidos los estados que pide o que faltan (vacío, error, "
           "carga, sin conexión), en UN solo documento HTML autocontenido (sin recursos externos, CSS en <style>, "
           "sin JavaScript): las pantallas en fila, cada una en un marco del tamaño real del dispositivo del "
           "producto (móvil 390×844, web 1280×800 a escala 0.5, escritorio 900×600 a escala 0.6) con su nombre debajo "
           "(«1 · Apuntar»), sobre fondo #2A2A2A. Textos reales en el idioma del producto, nada de lorem ipsum.\n"
           "Escribe el resultado con update_page en la página id "_s
        + Uuid::lower(sketchID)
        + u" (sustituye todo su contenido) así:\n«## Pantallas» y debajo el HTML en un bloque ```html; después «## "
          "Notas de Tavorn» con 3 a 6 líneas «- »: qué pantallas hay, qué estados has añadido y por qué, de dónde sale "
          "cada decisión (spec, research o decisión, enlazada) y qué dudas quedan; y «## Comentarios» con 2 a 4 "
          "observaciones tuyas sobre tu propio boceto, cada una en una línea con el punto al que se refiere en píxeles "
          "del documento HTML: «- [x,y] Tavorn: qué revisar o qué duda hay — Fuente: spec, research o principio de "
          "interfaz».\nNo toques la spec ni otras páginas."_s;
    return prompt;
}

// `others` should not hold the chosen sketch, since each entry is presented as another version.
// The decision page must already exist under `decisionID`, as the AI is told to replace its
// content and title and to leave the spec and sketches alone.
QString decision(const QString &productName, const QString &specTitle, const QUuid &specID, const Sketch &chosen,
                 const QList<Sketch> &others, const QUuid &decisionID)
{
    // Versions 1 and 3 become "v1 (id …), v3 (id …)", in the order of the list. An empty list gets
    // a sentence of its own, so the text never ends in a list with nothing in it.
    QStringList otherVersions;
    for (const Sketch &other : others)
        otherVersions.append(u"v"_s + QString::number(other.version) + u" (id "_s + Uuid::lower(other.id) + u')');
    const QString otherSentence = otherVersions.isEmpty()
        ? u"No hay otras versiones."_s
        : u"Las otras versiones son: "_s + otherVersions.join(u", "_s) + u'.';
    // The chosen version is given by number and by id: the number is how people name it, the id is
    // what get_page needs. The headings follow the order of the reasoning, from the context to the
    // measure of success.
    return u"Eres Tavorn, el PM del producto «"_s + PromptQuote::clean(productName)
        + u"». No preguntes.\nLa persona ha elegido la versión v"_s + QString::number(chosen.version)
        + u" del boceto de la spec «"_s + PromptQuote::clean(specTitle) + u"» (spec id "_s + Uuid::lower(specID)
        + u", boceto id "_s + Uuid::lower(chosen.id) + u"). "_s + otherSentence
        + u"\nLee con get_page la spec, los bocetos (sus «Notas de Tavorn» y «Comentarios») y lo aprendido en Research "
          "que tenga que ver.\nEscribe con update_page la decisión (id "_s
        + Uuid::lower(decisionID)
        + u"), sustituyendo su contenido, en lenguaje llano:\n«## Contexto» (qué había que decidir), «## Opciones» "
          "(cada versión en una línea: qué proponía y qué evidencia tenía a favor o en contra), «## Decisión» (lo "
          "elegido en una frase), «## Por qué» (citando la spec, el research o los comentarios, enlazados con "
          "tavorn:S-n), «## Qué descartamos» y «## Cómo sabremos si acertamos» (una métrica con su objetivo y qué "
          "haremos si no se cumple). Cambia también el título a una frase con la decisión. No toques la spec ni los "
          "bocetos."_s;
}

} // namespace tavorn::SketchPrompts
