/*
 * Supplies the rows of the slash menu: a fixed list shared by all callers, and rows made on demand
 * from page modules. The action held in each row tells the code that applies it whether to insert
 * text, a module, an image or a link.
 */
#include "editor/slash/SlashItem.h"

using namespace Qt::StringLiterals;

namespace tavorn {

SlashItem SlashItem::module(const PageModule &module)
{
    // The "module-" prefix keeps these ids apart from the fixed ones, none of which starts that
    // way.
    return {u"module-"_s + module.id, module.title, module.symbol, u"modulo seccion "_s + module.detail,
            Module{module}};
}

const QList<SlashItem> &SlashItem::all()
{
    static const QList<SlashItem> items{
        {u"text"_s, u"Texto"_s, u"text.alignleft"_s, u"parrafo normal"_s, Prefix{QString()}},
        {u"h1"_s, u"Título 1"_s, u"textformat.size.larger"_s, u"titulo encabezado h1"_s, Prefix{u"# "_s}},
        {u"h2"_s, u"Título 2"_s, u"textformat.size"_s, u"titulo encabezado h2"_s, Prefix{u"## "_s}},
        {u"h3"_s, u"Título 3"_s, u"textformat.size.smaller"_s, u"titulo encabezado h3"_s, Prefix{u"### "_s}},
        {u"list"_s, u"Lista"_s, u"list.bullet"_s, u"viñetas puntos"_s, Prefix{u"- "_s}},
        {u"numbered"_s, u"Lista numerada"_s, u"list.number"_s, u"numeros ordenada"_s, Prefix{u"1. "_s}},
        {u"tasks"_s, u"Tareas"_s, u"checklist"_s, u"casillas checklist todo pendientes"_s, Prefix{u"- [ ] "_s}},
        {u"quote"_s, u"Cita"_s, u"text.quote"_s, u"cita quote"_s, Prefix{u"> "_s}},
        {u"note"_s, u"Nota destacada"_s, u"exclamationmark.bubble"_s, u"aviso importante callout"_s,
         Prefix{u"> **Nota:** "_s}},
        {u"code"_s, u"Bloque de código"_s, u"curlybraces"_s, u"codigo code"_s, Block{u"```\n\n```\n"_s, 4}},
        {u"table"_s, u"Tabla"_s, u"tablecells"_s, u"tabla columnas filas"_s,
         Block{u"| Columna | Columna |\n| --- | --- |\n|  |  |\n"_s, 38}},
        {u"rule"_s, u"Separador"_s, u"minus"_s, u"linea divisor separador"_s, Block{u"---\n"_s, 4}},
        {u"image"_s, u"Imagen"_s, u"photo"_s, u"imagen foto captura"_s, Image{}},
        {u"page"_s, u"Enlace a otra página"_s, u"doc.badge.arrow.up"_s, u"enlace pagina link"_s, PageLink{}},
    };
    return items;
}

} // namespace tavorn
