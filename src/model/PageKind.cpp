/*
 * Turns a page kind into the fixed Spanish texts, colours and statuses shown for it. The text and
 * colour methods read one row of a constant table, picked by using the enum value as the index,
 * and convert it to a Qt type on each call. The status methods don't use the table: they switch on
 * the value, and the first entry of the list also serves as the starting status, except for specs.
 */
#include "model/PageKind.h"

namespace tavorn {

namespace {

struct KindTexts
{
    const char16_t *label;
    const char16_t *plural;
    // Goes before the hyphen of a page code, as in "S-1". PageLink::pageCode() accepts only the
    // letters A to Z there, so a prefix outside that range would make short links to that kind
    // unreadable.
    const char16_t *prefix;
    const char16_t *symbol;
    ColorPair color;
    const char16_t *purpose;
    const char16_t *newTitle;
};

// Indexed by PageKind::Value.
constexpr KindTexts kinds[] = {
    {u"Spec", u"Specs", u"S", u"list.bullet.clipboard", {0x6EA8FE, 0x2F6FD6}, u"Qué se va a construir y por qué", u""},
    {u"Decisión",
     u"Decisiones",
     u"D",
     u"signpost.right.and.left",
     {0xB18CFF, 0x7B4FD6},
     u"Qué se decidió, con qué opciones y por qué",
     u""},
    {u"Versión",
     u"Versiones",
     u"V",
     u"sparkles",
     {0xF57EB6, 0xD14A8B},
     u"Qué trae una versión y qué specs salen en ella",
     u"Versión "},
    {u"Guía de ayuda",
     u"Guías de ayuda",
     u"G",
     u"book",
     {0x4FD1C5, 0x168C80},
     u"Ayuda para quien usa el producto",
     u""},
};
// Checks only that the numbers of rows agree. Rows in a different order from the enum would still
// compile and give a kind another kind's texts.
static_assert(std::size(kinds) == std::size(PageKind::cases));

const KindTexts &texts(PageKind kind)
{
    return kinds[PageKind::Value(kind)];
}

QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

} // namespace

QString PageKind::label() const
{
    return text(texts(*this).label);
}
QString PageKind::plural() const
{
    return text(texts(*this).plural);
}
QString PageKind::prefix() const
{
    return text(texts(*this).prefix);
}
QString PageKind::symbol() const
{
    return text(texts(*this).symbol);
}
Tint PageKind::color() const
{
    return Tint::pair(texts(*this).color);
}
QString PageKind::purpose() const
{
    return text(texts(*this).purpose);
}
QString PageKind::newTitle() const
{
    return text(texts(*this).newTitle);
}

QList<PageStatus> PageKind::statuses() const
{
    switch (m_value) {
    case spec:
        return PageStatus::phases();
    case decision:
        return {PageStatus::proposed, PageStatus::accepted, PageStatus::rejected, PageStatus::superseded};
    case changelog:
        return {PageStatus::draft, PageStatus::published};
    case doc:
        return {PageStatus::draft, PageStatus::ready};
    }
    Q_UNREACHABLE();
}

PageStatus PageKind::initialStatus() const
{
    // A new spec starts as a concept, not in the first phase.
    if (m_value == spec)
        return PageStatus::concept_;
    // Needs a non-empty list whose order matters: a decision starts as proposed, a changelog or
    // doc as draft.
    return statuses().constFirst();
}

} // namespace tavorn
