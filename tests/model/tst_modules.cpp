/*
 * Pins the catalogue of page modules: their exact texts, which of them a kind and status offer and
 * in what order, and how a module's heading is found in a page. Two helpers turn the module lists
 * into something comparable, one by looking up a single id, the other by joining ids into one
 * line. The three tests work from rows and share nothing but those helpers. Changing a text, an id
 * or the order of a list therefore means changing the rows here as well.
 */
#include "model/PageModule.h"

#include "TavornTest.h"

using namespace tavorn;

namespace {

// Every module of every list, each once, found by id.
std::optional<PageModule> moduleByID(const QString &id)
{
    // Joins the six fixed lists, and the loop below adds those kept by phase. A new list has to be
    // added here too, or rows for its modules find nothing.
    QList<PageModule> all = PageModule::idea() + PageModule::spec() + PageModule::decision() + PageModule::version()
        + PageModule::guide() + PageModule::general();
    for (const QList<PageModule> &modules : PageModule::phase())
        all += modules;
    std::optional<PageModule> found;
    // Runs to the end even after a match, since stopping there would hide a second module with the
    // same id. Missing and doubled ids both give an empty result, so the caller's check fails for
    // either.
    for (const PageModule &module : all) {
        if (module.id == id) {
            if (found)
                return std::nullopt; // an id twice is a fault
            found = module;
        }
    }
    return found;
}

// Makes order part of the comparison and lets a failure show both lists as plain text. An empty
// list gives an empty string. An id must hold no blank, since the blank is what parts the ids.
QString ids(const QList<PageModule> &modules)
{
    QStringList list;
    for (const PageModule &module : modules)
        list << module.id;
    return list.join(u' ');
}

} // namespace

class TestModules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The row name is the id that the test looks up, so a misspelt name fails as an unknown
    // module. The lookup goes from row to module: a new module is compared only once it has a row.
    // Blanks at line ends, as after the dash of an empty list item, belong to the text and must
    // stay.
    void everyTextByteForByte_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("fase-evidencia")
            << "magnifyingglass"
            << "Notas de entrevistas, datos y señales, con su fuente"
            << "## Lo que sabemos\n_Qué hemos visto u oído, y de dónde sale. Una línea por evidencia._\n\n- \n";
        // The separator line has no blanks around its dashes here and in fase-pantallas, while the
        // tables further down have them. The comparison is exact, so neither form may be tidied
        // into the other.
        QTest::newRow("fase-hipotesis")
            << "flask"
            << "Supuestos, su riesgo y la forma más barata de comprobarlos"
            << "## Hipótesis y cómo validarlas\n| Supuesto | Riesgo | Cómo validarlo barato | Estado |\n|---|---|---|---|\n|  | Alto |  | Sin hacer |\n";
        QTest::newRow("fase-pantallas")
            << "rectangle.on.rectangle"
            << "Cada pantalla con sus estados vacío, carga y error, y su marco de Figma"
            << "## Pantallas y estados\n| Pantalla | Vacío | Carga | Error | Figma |\n|---|---|---|---|---|\n|  |  |  |  |  |\n";
        QTest::newRow("fase-resultados")
            << "chart.line.uptrend.xyaxis"
            << "Qué dice la métrica después de lanzar y qué se aprendió"
            << "## Resultados y aprendizajes\n_Métrica antes y después, y qué haríamos distinto._\n";
        // Shares its heading, Problema, and its symbol with spec-problema below, so neither could
        // serve as the key of the lookup.
        QTest::newRow("idea-problema") << "exclamationmark.circle"
                                       << "Qué problema resolvería, en una o dos frases"
                                       << "## Problema\n_Qué problema resolvería. Con una o dos frases basta._\n";
        QTest::newRow("idea-quien") << "person.2"
                                    << "Quién lo tiene y cómo lo resuelve hoy"
                                    << "## Para quién\n_Quién tiene el problema y cómo lo resuelve hoy._\n";
        QTest::newRow("idea-notas") << "note.text"
                                    << "Lo que se te ocurra: enlaces, capturas, ejemplos"
                                    << "## Notas\n- \n";
        QTest::newRow("spec-resumen")
            << "text.alignleft"
            << "Qué se va a construir, para quién y por qué ahora"
            << "## Resumen\n_En dos o tres frases: qué vamos a construir, para quién y por qué ahora._\n";
        QTest::newRow("spec-problema")
            << "exclamationmark.circle"
            << "Quién tiene el problema y qué le cuesta, con pruebas"
            << "## Problema\n_Quién tiene el problema, cómo lo resuelve hoy y qué le cuesta. Aporta pruebas: datos, mensajes de clientes, peticiones de soporte._\n";
        QTest::newRow("spec-objetivos")
            << "target"
            << "Métricas con su valor de hoy y el objetivo"
            << "## Objetivos y cómo los mediremos\n| Métrica | Ahora | Objetivo |\n| --- | --- | --- |\n|  |  |  |\n";
        QTest::newRow("spec-fuera")
            << "nosign"
            << "Lo que no se hace en esta versión"
            << "## Fuera de alcance\n_Lo que deliberadamente no se hace en esta versión, para que nadie lo dé por supuesto._\n- \n";
        // The ellipsis is one character; three dots typed in its place would fail.
        QTest::newRow("spec-usuarios") << "person.2"
                                       << "Historias: como…, quiero…, para…"
                                       << "## Usuarios y casos de uso\n- Como …, quiero …, para …\n";
        // The level-three headings belong to this one module. headingRange refuses three hashes,
        // so Imprescindibles and Deseables are not taken for modules of their own.
        QTest::newRow("spec-requisitos") << "list.bullet.rectangle"
                                         << "Imprescindibles y deseables, como casillas"
                                         << "## Requisitos\n### Imprescindibles\n- [ ] \n\n### Deseables\n- [ ] \n";
        QTest::newRow("spec-criterios") << "checkmark.seal"
                                        << "Cuándo está terminada: dado…, cuando…, entonces…"
                                        << "## Criterios de aceptación\n- [ ] Dado …, cuando …, entonces …\n";
        QTest::newRow("spec-diseno")
            << "paintbrush"
            << "Flujo, estados vacíos y de error, maquetas"
            << "## Diseño y experiencia\n_Flujo principal, estados vacíos y de error, enlaces a maquetas._\n";
        QTest::newRow("spec-tecnico")
            << "wrench.and.screwdriver"
            << "Dependencias, datos, rendimiento, seguridad"
            << "## Notas técnicas\n_Dependencias, datos que se tocan, rendimiento, seguridad y privacidad._\n";
        QTest::newRow("spec-riesgos")
            << "exclamationmark.triangle"
            << "Qué puede salir mal y cómo se reduce"
            << "## Riesgos\n| Riesgo | Probabilidad | Cómo lo reducimos |\n| --- | --- | --- |\n|  |  |  |\n";
        QTest::newRow("spec-lanzamiento")
            << "paperplane"
            << "Fases, a quién se avisa y qué se mira después"
            << "## Lanzamiento\n_Fases (beta, todos), a quién se avisa y qué se mira la primera semana._\n";
        QTest::newRow("spec-preguntas") << "questionmark.circle"
                                        << "Lo que falta por resolver (sale en la portada)"
                                        << "## Preguntas abiertas\n- [ ] \n";
        QTest::newRow("dec-contexto")
            << "text.alignleft"
            << "Qué pasa y por qué hay que decidir ahora"
            << "## Contexto\n_Qué está pasando y por qué hay que decidir ahora. Qué restricciones hay (plazo, dinero, equipo)._\n";
        QTest::newRow("dec-criterios")
            << "list.number"
            << "Criterios para comparar, de más a menos importante"
            << "## Qué nos importa\n_Los criterios con los que se comparan las opciones, de más a menos importante._\n- \n";
        // The blank after each colon is part of the expected text, in the option headings as well
        // as in the list items.
        QTest::newRow("dec-opciones")
            << "square.split.2x1"
            << "Cada opción con lo que tiene a favor y en contra"
            << "## Opciones\n### Opción A: \n- A favor: \n- En contra: \n\n### Opción B: \n- A favor: \n- En contra: \n\n### No hacer nada\n- A favor: \n- En contra: \n";
        QTest::newRow("dec-comparacion")
            << "tablecells"
            << "Tabla de opciones frente a criterios"
            << "## Comparación\n| Criterio | Opción A | Opción B | No hacer nada |\n| --- | --- | --- | --- |\n|  |  |  |  |\n";
        QTest::newRow("dec-decision") << "checkmark.circle"
                                      << "Qué se elige y por qué"
                                      << "## Decisión\nElegimos **…** porque …\n";
        QTest::newRow("dec-consecuencias")
            << "arrow.triangle.branch"
            << "Lo que se gana, lo que se pierde y qué hacer ahora"
            << "## Consecuencias\n### Lo que ganamos\n- \n\n### Lo que aceptamos perder\n- \n\n### Qué hay que hacer ahora\n- [ ] \n";
        QTest::newRow("dec-revisar")
            << "calendar"
            << "Qué tendría que pasar para replantearla"
            << "## Cuándo revisarla\n_Qué tendría que pasar para replantear esta decisión (una métrica, una fecha, un cambio en el mercado)._\n";
        QTest::newRow("ver-novedades") << "sparkles"
                                       << "Lo nuevo que trae la versión"
                                       << "## Novedades\n- \n";
        QTest::newRow("ver-mejoras") << "arrow.up.circle"
                                     << "Lo que ya existía y ahora va mejor"
                                     << "## Mejoras\n- \n";
        QTest::newRow("ver-correcciones") << "ladybug"
                                          << "Fallos arreglados"
                                          << "## Correcciones\n- \n";
        QTest::newRow("ver-afecta")
            << "exclamationmark.triangle"
            << "Lo que deja de funcionar igual y qué hacer"
            << "## Cambios que te afectan\n_Lo que deja de funcionar igual y qué tiene que hacer quien usa el producto._\n- \n";
        QTest::newRow("guia-antes") << "checklist"
                                    << "Lo que hace falta: plan, permisos, datos"
                                    << "## Antes de empezar\n_Lo que hace falta: plan, permisos, datos a mano._\n- \n";
        QTest::newRow("guia-pasos") << "list.number"
                                    << "Lo que hay que hacer, en orden"
                                    << "## Pasos\n1. \n2. \n3. \n";
        QTest::newRow("guia-funciona") << "checkmark.circle"
                                       << "Lo que deberías ver al terminar"
                                       << "## Cómo saber que ha funcionado\n_Lo que deberías ver al terminar._\n";
        QTest::newRow("guia-falla")
            << "wrench.and.screwdriver"
            << "Problemas habituales y cómo arreglarlos"
            << "## Si algo falla\n| Qué ves | Por qué pasa | Cómo arreglarlo |\n| --- | --- | --- |\n|  |  |  |\n";
        QTest::newRow("guia-faq") << "questionmark.bubble"
                                  << "Dudas habituales con respuesta corta"
                                  << "## Preguntas frecuentes\n**¿…?**\n_Respuesta corta._\n";
        // This module and the next are the general ones, which modulesFollowKindAndPhase expects
        // at the end of each list it checks.
        QTest::newRow("tareas") << "checklist"
                                << "Lista de cosas por hacer"
                                << "## Tareas\n- [ ] \n";
        QTest::newRow("relacionado") << "link"
                                     << "Enlaces a otras páginas o webs"
                                     << "## Relacionado\n- \n";
    }
    void everyTextByteForByte()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, detail);
        QFETCH(QString, markdown);
        const auto module = moduleByID(QString::fromUtf8(QTest::currentDataTag()));
        // Stops at an unknown or doubled id, before module is dereferenced.
        QVERIFY(module);
        QCOMPARE(module->markdown(), markdown);
        QCOMPARE(module->symbol, symbol);
        QCOMPARE(module->detail, detail);
        // A heading counts only at the start of a line. Without the closing line break, text
        // placed right after this body would join its last line, and a heading there would not be
        // found.
        QVERIFY(module->body.endsWith(u'\n'));
        // Ties writing to finding: the heading that markdown produces has to be the one isPresent
        // looks for, or a page holding the module's own text would count as lacking it.
        QVERIFY(module->isPresent(module->markdown()));
    }

    // The expected text lists the ids in order, parted by one blank. general starts with a blank
    // so that it can follow any of the lists, and the fase- names bring their own blank at the
    // end.
    void modulesFollowKindAndPhase_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<PageStatus>("status");
        QTest::addColumn<QString>("expected");
        const QString idea = "idea-problema idea-quien idea-notas";
        const QString spec = "spec-resumen spec-problema spec-objetivos spec-fuera spec-usuarios spec-requisitos "
                             "spec-criterios spec-diseno spec-tecnico spec-riesgos spec-lanzamiento spec-preguntas";
        const QString decision = "dec-contexto dec-criterios dec-opciones dec-comparacion dec-decision "
                                 "dec-consecuencias dec-revisar";
        const QString general = " tareas relacionado";
        // Held in a variable of type PageKind because a row must stream the column's exact type;
        // the PageStatus(...) around each status does the same.
        const PageKind specKind = PageKind::spec;
        // Research and discovery offer the short idea list in place of the spec list, each after
        // one module of its phase.
        QTest::newRow("spec research") << specKind << PageStatus(PageStatus::research)
                                       << "fase-evidencia " + idea + general;
        QTest::newRow("spec discovery") << specKind << PageStatus(PageStatus::discovery)
                                        << "fase-hipotesis " + idea + general;
        // This phase brings no module of its own, and neither does build below, so the plain spec
        // list remains. The name ends in an underscore because concept is a keyword since C++20.
        QTest::newRow("spec concept") << specKind << PageStatus(PageStatus::concept_) << spec + general;
        QTest::newRow("spec design") << specKind << PageStatus(PageStatus::design)
                                     << "fase-pantallas " + spec + general;
        QTest::newRow("spec build") << specKind << PageStatus(PageStatus::build) << spec + general;
        QTest::newRow("spec launched") << specKind << PageStatus(PageStatus::launched)
                                       << "fase-resultados " + spec + general;
        // A status that brings no phase module: the spec still gets its full list, not an empty
        // one and not the idea list that the name suggests.
        QTest::newRow("spec with an old status") << specKind << PageStatus(PageStatus::idea) << spec + general;
        QTest::newRow("decision proposed")
            << PageKind(PageKind::decision) << PageStatus(PageStatus::proposed) << decision + general;
        // On a spec, research would add fase-evidencia and switch to the idea list; a decision
        // gets the same list as when it is proposed.
        QTest::newRow("decision whatever status")
            << PageKind(PageKind::decision) << PageStatus(PageStatus::research) << decision + general;
        QTest::newRow("version") << PageKind(PageKind::changelog) << PageStatus(PageStatus::draft)
                                 << "ver-novedades ver-mejoras ver-correcciones ver-afecta" + general;
        QTest::newRow("guide") << PageKind(PageKind::doc) << PageStatus(PageStatus::ready)
                               << "guia-antes guia-pasos guia-funciona guia-falla guia-faq" + general;
    }
    void modulesFollowKindAndPhase()
    {
        QFETCH(PageKind, kind);
        QFETCH(PageStatus, status);
        QFETCH(QString, expected);
        QCOMPARE(ids(PageModule::modules(kind, status)), expected);
        // Suggestions are the first three modules in list order, so a phase module leads when
        // there is one: a spec in design gets fase-pantallas, spec-resumen and spec-problema.
        // Reordering a list changes the suggestions too.
        QCOMPARE(ids(PageModule::suggested(kind, status)), expected.split(u' ').mid(0, 3).join(u' '));
    }

    // The range runs from the first hash through trailing blanks and tabs, without the line break.
    // The casts give the values the column's exact type; a bare number would be an int.
    void headingsAreFoundExactly_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("location"); // -1: not present
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("alone") << "Riesgos"
                               << "## Riesgos" << qsizetype(0) << qsizetype(10);
        // Intro and its line break take 6 units. The range is 2 hashes, 4 blanks and tabs, 7
        // letters and 3 more blanks and tabs, 16 in all.
        QTest::newRow("blanks and tabs kept in range")
            << "Riesgos"
            << "Intro\n##  \t Riesgos  \t\nTexto" << qsizetype(6) << qsizetype(16);
        // With a location of -1 the test does not look at length, so the 0 is only a filler.
        QTest::newRow("three hashes") << "Riesgos"
                                      << "### Riesgos\n"
                                      << qsizetype(-1) << qsizetype(0);
        QTest::newRow("no blank") << "Riesgos"
                                  << "##Riesgos\n"
                                  << qsizetype(-1) << qsizetype(0);
        QTest::newRow("letter case") << "Riesgos"
                                     << "## riesgos\n"
                                     << qsizetype(-1) << qsizetype(0);
        QTest::newRow("blank before hashes") << "Riesgos"
                                             << " ## Riesgos\n"
                                             << qsizetype(-1) << qsizetype(0);
        QTest::newRow("longer title") << "Riesgos"
                                      << "## Riesgos y plazos\n"
                                      << qsizetype(-1) << qsizetype(0);
        QTest::newRow("inside a line") << "Riesgos"
                                       << "Ver ## Riesgos\n"
                                       << qsizetype(-1) << qsizetype(0);
        // The letter a and its line break put the first heading at 2; the equal one at 13 is not
        // reported.
        QTest::newRow("first of two") << "Notas"
                                      << "a\n## Notas\nb\n## Notas\n"
                                      << qsizetype(2) << qsizetype(8);
        // The title has 12 units and the hashes with their blank 3, which makes 15. Read as a
        // pattern, its brackets and question mark would no longer match themselves.
        QTest::newRow("pattern characters literal") << "¿Qué (v2.0)?"
                                                    << "## ¿Qué (v2.0)?\n"
                                                    << qsizetype(0) << qsizetype(15);
        // An unescaped dot would match the x.
        QTest::newRow("pattern characters do not match others") << "v2.0"
                                                                << "## v2x0\n"
                                                                << qsizetype(-1) << qsizetype(0);
        // The flag is two code points of two units each, so with the blank, the é and the line
        // break the heading starts at 4 + 3 = 7. Counting code points or UTF-8 bytes would give
        // another number.
        QTest::newRow("offsets in UTF-16 units") << "Notas"
                                                 << "🇪🇸 é\n## Notas\n"
                                                 << qsizetype(7) << qsizetype(8);
        // x, CR and LF make 3. The blank after Notas counts and the CR does not: 8 + 1 = 9.
        QTest::newRow("line break of Windows") << "Notas"
                                               << "x\r\n## Notas \r\ny" << qsizetype(3) << qsizetype(9);
    }
    void headingsAreFoundExactly()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(qsizetype, location);
        QFETCH(qsizetype, length);
        const auto range = PageModule::headingRange(title, text);
        if (location < 0) {
            QCOMPARE(range, std::nullopt);
        } else {
            // The inner brackets keep the comma in the braces from splitting the macro's
            // arguments. An empty range is unequal to a TextRange, so a heading that is not found
            // fails the comparison without a dereference.
            QCOMPARE(range, (TextRange{location, length}));
        }
        // Only the title is set, so isPresent must get by without the module's other fields, and
        // it has to agree with headingRange on every row.
        PageModule module;
        module.title = title;
        QCOMPARE(module.isPresent(text), location >= 0);
    }
};

TAVORN_TEST_MAIN(TestModules)
#include "tst_modules.moc"
