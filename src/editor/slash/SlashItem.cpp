#include "editor/slash/SlashItem.h"

namespace tavorn {

SlashItem SlashItem::module(const PageModule &module)
{
    return {u"module-"_qs + module.id, module.title, module.symbol, u"modulo seccion "_qs + module.detail,
            Module{module}};
}

const QList<SlashItem> &SlashItem::all()
{
    static const QList<SlashItem> items{
        {u"text"_qs, u"Texto"_qs, u"text.alignleft"_qs, u"parrafo normal"_qs, Prefix{QString()}},
        {u"h1"_qs, u"Título 1"_qs, u"textformat.size.larger"_qs, u"titulo encabezado h1"_qs, Prefix{u"# "_qs}},
        {u"h2"_qs, u"Título 2"_qs, u"textformat.size"_qs, u"titulo encabezado h2"_qs, Prefix{u"## "_qs}},
        {u"h3"_qs, u"Título 3"_qs, u"textformat.size.smaller"_qs, u"titulo encabezado h3"_qs, Prefix{u"### "_qs}},
        {u"list"_qs, u"Lista"_qs, u"list.bullet"_qs, u"viñetas puntos"_qs, Prefix{u"- "_qs}},
        {u"numbered"_qs, u"Lista numerada"_qs, u"list.number"_qs, u"numeros ordenada"_qs, Prefix{u"1. "_qs}},
        {u"tasks"_qs, u"Tareas"_qs, u"checklist"_qs, u"casillas checklist todo pendientes"_qs, Prefix{u"- [ ] "_qs}},
        {u"quote"_qs, u"Cita"_qs, u"text.quote"_qs, u"cita quote"_qs, Prefix{u"> "_qs}},
        {u"note"_qs, u"Nota destacada"_qs, u"exclamationmark.bubble"_qs, u"aviso importante callout"_qs,
         Prefix{u"> **Nota:** "_qs}},
        {u"code"_qs, u"Bloque de código"_qs, u"curlybraces"_qs, u"codigo code"_qs, Block{u"```\n\n```\n"_qs, 4}},
        {u"table"_qs, u"Tabla"_qs, u"tablecells"_qs, u"tabla columnas filas"_qs,
         Block{u"| Columna | Columna |\n| --- | --- |\n|  |  |\n"_qs, 38}},
        {u"rule"_qs, u"Separador"_qs, u"minus"_qs, u"linea divisor separador"_qs, Block{u"---\n"_qs, 4}},
        {u"image"_qs, u"Imagen"_qs, u"photo"_qs, u"imagen foto captura"_qs, Image{}},
        {u"page"_qs, u"Enlace a otra página"_qs, u"doc.badge.arrow.up"_qs, u"enlace pagina link"_qs, PageLink{}},
    };
    return items;
}

} // namespace tavorn
