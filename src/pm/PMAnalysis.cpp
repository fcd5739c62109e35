#include "pm/PMAnalysis.h"

using namespace Qt::StringLiterals;

namespace tavorn {

QString PMAnalysis::title() const
{
    switch (m_value) {
    case specAudit:
        return u"Auditar las specs"_s;
    case docsVsCode:
        return u"Documentación frente al código"_s;
    case nextRelease:
        return u"Preparar la próxima versión"_s;
    case roadmap:
        return u"Roadmap: ahora, después, más adelante"_s;
    case metrics:
        return u"Métricas de éxito"_s;
    case risks:
        return u"Riesgos y deuda"_s;
    case security:
        return u"Seguridad"_s;
    case weekly:
        return u"Resumen de la semana"_s;
    }
    return {};
}

QString PMAnalysis::detail() const
{
    switch (m_value) {
    case specAudit:
        return u"Qué le falta a cada spec para construirse: criterios, casos límite, preguntas"_s;
    case docsVsCode:
        return u"Qué dice la documentación que el código no hace, y al revés"_s;
    case nextRelease:
        return u"Qué entra, qué falta y las notas en borrador"_s;
    case roadmap:
        return u"Prioridades con su porqué, a partir de ideas, specs y avisos"_s;
    case metrics:
        return u"Cómo saber si cada área funciona, y qué medir primero"_s;
    case risks:
        return u"Lo que puede romperse o frenar el producto"_s;
    case security:
        return u"Claves expuestas, permisos de datos, entradas sin validar y dependencias"_s;
    case weekly:
        return u"Qué ha pasado, qué se ha movido y qué decidir"_s;
    }
    return {};
}

QString PMAnalysis::icon() const
{
    switch (m_value) {
    case specAudit:
        return u"checklist"_s;
    case docsVsCode:
        return u"arrow.left.arrow.right"_s;
    case nextRelease:
        return u"shippingbox"_s;
    case roadmap:
        return u"map"_s;
    case metrics:
        return u"chart.line.uptrend.xyaxis"_s;
    case risks:
        return u"exclamationmark.triangle"_s;
    case security:
        return u"lock.shield"_s;
    case weekly:
        return u"calendar"_s;
    }
    return {};
}

} // namespace tavorn
