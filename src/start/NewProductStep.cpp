/*
 * Gives each step of the new-product path its Spanish title, lists the steps in order and turns a
 * stored number back into a step.
 */
#include "start/NewProductStep.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Indexed by the step's number less one.
const QString titles[] = {
    u"La idea"_s,
    u"¿Merece la pena?"_s,
    u"Qué construir primero"_s,
    u"Crear el proyecto"_s,
    u"Construir"_s,
    u"Publicar"_s,
    u"Medir"_s,
};
static_assert(std::size(titles) == std::size_t(NewProductStep::measure));

} // namespace

QString NewProductStep::title() const
{
    // Steps count from 1 and the array from 0, so measure (7) reads titles[6].
    return titles[m_value - 1];
}

const QList<NewProductStep> &NewProductStep::allCases()
{
    static const QList<NewProductStep> all{idea, research, mvp, project, build, publish, measure};
    return all;
}

std::optional<NewProductStep> NewProductStep::fromID(int id)
{
    if (id < idea || id > measure)
        return std::nullopt;
    return NewProductStep(Value(id));
}

} // namespace tavorn
