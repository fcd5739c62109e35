/*
 * Holds the fixed content of the welcome and turns a requested page number into an index. The view
 * takes its pages, its dots and its step count from this one list, so adding a page here needs no
 * change there. Texts are plain data; how each icon is drawn is decided by the view from the
 * symbol, the service and the app icon flag.
 */
#include "start/WelcomeStep.h"

#include <algorithm>

namespace tavorn {

const QList<WelcomeStep> &WelcomeStep::all()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The values are positional: title, text, symbol, app icon flag and rows, and within a
    // row title, text, symbol and service. A row with a service still needs a symbol in third
    // place, although its logo is drawn instead.
    static const QList<WelcomeStep> steps{
        {u"Soy Tavorn, tu PM"_s,
         u"Te acompaño mientras creas tu producto, de la idea al lanzamiento: documento lo que ya existe leyendo tu "
         "código, reviso lo que escribes y te aviso de lo importante. Pienso con tu Claude Code, con tu suscripción."_s,
         u"sparkles"_s,
         true,
         {{u"Un producto, una libreta"_s,
           u"Cada app o proyecto es un producto con su portada: lo que está en marcha, lo que falta por decidir y "
           "cada versión."_s,
           u"square.stack"_s, std::nullopt},
          {u"Hecho para quien construye"_s,
           u"Para makers y equipos pequeños que quieren tenerlo todo claro sin montar un sistema."_s, u"hammer"_s,
           std::nullopt}}},
        {u"Escribe lo que vas a construir"_s,
         u"Las páginas se escriben como texto normal y se ordenan solas por tipo, área y estado."_s,
         u"pencil.and.list.clipboard"_s,
         false,
         {{u"Ideas"_s, u"Apunta sin pensar. Cuando una cuaja, pasa a spec con un clic."_s, u"lightbulb"_s,
           std::nullopt},
          {u"Specs, decisiones, versiones y guías"_s,
           u"Cada una con su código (S-7, D-4) para citarla en commits y PRs."_s, u"doc.text"_s, std::nullopt},
          {u"Tablero"_s, u"De idea a hecha, arrastrando tarjetas."_s, u"rectangle.split.3x1"_s, std::nullopt}}},
        {u"Conectado con lo que pasa de verdad"_s,
         u"Tavorn no se queda en los papeles: mira tus servicios y se pone al día solo."_s,
         u"link"_s,
         false,
         {{u"GitHub"_s, u"Cada release se convierte en una versión, y las specs que cita pasan a «Hecha»."_s,
           u"circle"_s, Service::github},
          {u"Producción"_s,
           u"Vercel, Expo, App Store, Google Play y Supabase de un vistazo, con avisos si algo falla."_s, u"circle"_s,
           Service::vercel},
          {u"Diseño"_s, u"Los marcos de Figma junto a su spec, y sus comentarios."_s, u"circle"_s, Service::figma}}},
        {u"Siempre a mano, también para tus agentes"_s,
         u"Tu documentación vive en tu ordenador y en la nube a la vez."_s,
         u"sparkles"_s,
         false,
         {{u"Sin conexión"_s, u"Escribe donde sea; se sincroniza con tus otros ordenadores al volver la conexión."_s,
           u"wifi.slash"_s, std::nullopt},
          {u"Un PM que piensa con tu Claude"_s,
           u"Documento, reviso y te aviso usando el Claude Code de este ordenador. Ajústalo en el menú de tu cuenta › "
           "Ajustes de IA."_s,
           u"sparkles"_s, std::nullopt},
          {u"Empieza por un producto"_s,
           u"Ponle nombre y apunta tu primera idea. Lo demás se conecta cuando quieras."_s, u"arrow.right.circle"_s,
           std::nullopt}}},
    };
    return steps;
}

int WelcomeStep::initialIndex(std::optional<int> requested, int count)
{
    // An empty list has to leave here, because std::clamp needs its lower bound of 1 to be no
    // greater than count.
    if (!requested || count < 1)
        return 0;
    // Page numbers count from 1 and indexes from 0. With four pages, 3 gives index 2, 9 is held to
    // 4 and gives 3, and 0 or less is raised to 1 and gives 0.
    return std::clamp(*requested, 1, count) - 1;
}

} // namespace tavorn
