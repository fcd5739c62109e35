/*
 * Holds the Spanish title, description and prompt fragment of each project stack in one table,
 * looked up by the stack's enum value. The setup text continues a sentence of the project-creation
 * prompt, so it starts in lower case and has no final full stop.
 */
#include "start/ProjectStack.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

struct Texts
{
    QString title;
    QString detail;
    QString setup;
};

// Has to stay above the table: both are built in the order written, and two rows append this text.
const QString supabaseClient = u", con el cliente de Supabase preparado (@supabase/supabase-js) leyendo la URL y la "
                               "clave de variables de entorno (.env.example, nunca claves reales)"_s;

// Indexed by the case.
const Texts texts[] = {
    {u"App móvil · Expo + Supabase"_s, u"iPhone y Android con un solo código; cuentas y datos en Supabase."_s,
     u"una app de Expo con TypeScript y Expo Router (npx create-expo-app@latest . --template tabs, sin preguntas)"_s
         + supabaseClient},
    {u"Web · Next.js + Supabase"_s,
     u"Más rápida de lanzar y de cambiar; en el móvil desde el navegador. Se publica en Vercel."_s,
     u"una web de Next.js con TypeScript y App Router (npx create-next-app@latest . --ts --app --eslint "
     "--no-src-dir --import-alias \"@/*\" --use-npm, sin preguntas)"_s
         + supabaseClient},
    {u"App de Apple · SwiftUI"_s, u"Nativa para iPhone o escritorio, con la mejor sensación; solo para Apple."_s,
     u"una app de SwiftUI con Swift Package Manager (Package.swift con un ejecutable para el escritorio de Apple "
     "en su versión 14 o un proyecto que se compile con swift build), sin dependencias externas"_s},
};
// Compares only the number of rows: rows in another order than the enum would still compile and
// give a stack another one's texts.
static_assert(std::size(texts) == std::size(ProjectStack::cases));

} // namespace

QString ProjectStack::title() const
{
    return texts[m_value].title;
}

QString ProjectStack::detail() const
{
    return texts[m_value].detail;
}

QString ProjectStack::setup() const
{
    return texts[m_value].setup;
}

} // namespace tavorn
