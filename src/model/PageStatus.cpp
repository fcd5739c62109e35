/*
 * Supplies the texts and colours of page statuses from a constant table indexed by the enum value,
 * and holds the rules for the phases of a spec. phases() gives their order, which
 * PageKind::statuses() reuses, while normalized() translates the older spec statuses into them.
 * The label, role, criteria and colour methods use the status as it is, without normalizing it
 * first.
 */
#include "model/PageStatus.h"

namespace tavorn {

namespace {

// The palette's accent and success colours (the theme holds the same pairs).
constexpr ColorPair themeAccent{0xF0A445, 0xD9851F};
constexpr ColorPair themeGreen{0x4CB782, 0x2F9E68};

struct StatusTexts
{
    const char16_t *label;
    // A Tint, not a ColorPair, because the rows mix explicit pairs with system colours.
    Tint color;
    const char16_t *pmRole;
    const char16_t *exitCriteria;
};

// Indexed by PageStatus::Value.
constexpr StatusTexts statuses[] = {
    {u"Research", Tint::pair({0x8B8B8B, 0x777777}), u"Sintetiza lo que sabes y pregunta lo que falta",
     u"Problema claro y para quién es, con alguna evidencia"},
    {u"Discovery", Tint::pair({0x7AA7FF, 0x3D6FD9}), u"Busca el supuesto más arriesgado y cómo validarlo barato",
     u"El supuesto de más riesgo validado"},
    {u"Concepto", Tint::pair({0xC77DDB, 0x9B4FB0}), u"Recorta a lo mínimo que resuelve el problema",
     u"Alcance, fuera de alcance, criterios de aceptación y métrica"},
    {u"Diseño", Tint::pair({0xE08AB4, 0xC0508A}), u"Compara el diseño con la spec: pantallas, estados y flujos",
     u"Pantallas con sus estados vacío, carga y error"},
    {u"Construcción", Tint::pair(themeAccent), u"Sigue el código y los PRs frente a los criterios",
     u"Criterios cumplidos y publicada en una versión"},
    {u"Lanzada", Tint::pair(themeGreen), u"Mira si funciona con su métrica y qué se aprendió", u""},
    {u"Idea", Tint::system(SystemColor::secondary), u"", u""},
    {u"Borrador", Tint::system(SystemColor::secondary), u"", u""},
    {u"En revisión", Tint::system(SystemColor::orange), u"", u""},
    {u"Aprobada", Tint::system(SystemColor::green), u"", u""},
    {u"Hecha", Tint::system(SystemColor::blue), u"", u""},
    {u"Propuesta", Tint::system(SystemColor::secondary), u"", u""},
    {u"Aceptada", Tint::system(SystemColor::green), u"", u""},
    {u"Descartada", Tint::system(SystemColor::red), u"", u""},
    {u"Sustituida", Tint::system(SystemColor::red), u"", u""},
    {u"Lista", Tint::system(SystemColor::green), u"", u""},
    {u"Publicada", Tint::system(SystemColor::green), u"", u""},
};
// Compares only the counts; the order of the rows has to be kept equal to the enum by hand.
static_assert(std::size(statuses) == std::size(PageStatus::cases));

const StatusTexts &texts(PageStatus status)
{
    return statuses[PageStatus::Value(status)];
}

QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

} // namespace

// Follows the order of the enum's first six values. isPhase() tests for values up to launched, so
// a new phase has to go before launched in the enum as well as into this list.
const QList<PageStatus> &PageStatus::phases()
{
    static const QList<PageStatus> all{research, discovery, concept_, design, build, launched};
    return all;
}

PageStatus PageStatus::normalized(PageStatus status, PageKind kind)
{
    // Statuses such as draft are also in regular use by other kinds: a doc in draft stays draft,
    // while a spec in draft becomes concept.
    if (kind != PageKind::spec)
        return status;
    switch (status) {
    case idea:
        return research;
    case draft:
        return concept_;
    case review:
    case approved:
        return design;
    case done:
        return launched;
    // Phases come back unchanged, so normalizing twice gives the same result as once. Statuses of
    // other kinds, such as proposed, also pass through.
    default:
        return status;
    }
}

QString PageStatus::label() const
{
    return text(texts(*this).label);
}
QString PageStatus::pmRole() const
{
    return text(texts(*this).pmRole);
}
QString PageStatus::exitCriteria() const
{
    return text(texts(*this).exitCriteria);
}
Tint PageStatus::color() const
{
    return texts(*this).color;
}

} // namespace tavorn
