// The texts of documenting a product with another AI: the request it gets,
// line by line, the hint per AI, the clone command, and the terminal script
// that opens Claude Code with the request, run by a real shell.
#include "TavornTest.h"

#include "ClaudeFixture.h"
#include "agents/ClaudeCodeTerminal.h"
#include "agents/DocumentRequest.h"

#include <QProcess>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// The expected lines are written out here in full instead of being taken from DocumentRequest, so
// a change in its wording fails the test. The three leading blanks are part of the text: they
// indent the item under step 4.
const QString specsLine = u"   - Una spec en estado «done» por cada función que ya existe, con su área: qué hace, "
                          "requisitos, criterios de aceptación y notas técnicas."_s;
const QString guidesLine
    = u"   - Guías de ayuda (doc) para las tareas principales de quien usa el producto, con su área."_s;
const QString decisionsLine = u"   - Decisiones (accepted) para las elecciones importantes que se ven en el código: "
                              "stack, servicios, cómo se guardan los datos."_s;

// The six lines before the optional items, the empty second one included. The product's name
// appears only in the first.
QStringList fixedHead(const QString &product)
{
    return {u"Documenta el producto «%1» en Tavorn (servidor MCP «tavorn») a partir del código de este "
            "repositorio."_s.arg(product),
            QString(),
            u"1. Lee documentation_guide de Tavorn y sigue sus reglas. Mira con product_summary y list_pages lo que "
            "ya hay, para no duplicar."_s,
            u"2. Recorre el repositorio a fondo: README y docs, configuración, rutas y pantallas, modelos de datos y "
            "migraciones, integraciones y servicios externos. Entiende qué hace el producto y para quién antes de "
            "escribir."_s,
            u"3. Propón las áreas del producto (cómo lo vería quien lo usa) y dime cuáles vas a usar antes de "
            "seguir."_s,
            u"4. Escribe en Tavorn:"_s};
}

// The two lines after the optional items. The first still belongs to step 4, so that step is never
// left without an item, even when nothing optional is asked for.
const QStringList fixedTail{
    u"   - Al final, la «Visión general» enlazando todo lo anterior."_s,
    u"5. Termina con una lista de lo que has creado y las preguntas que han quedado abiertas."_s};

} // namespace

// Most tests compare built texts with literals. The terminal test goes further and runs the
// script, since quoting that looks right may still fail in a shell.
class DocumentRequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The items keep the order specs, guides, decisions, and one left out takes its line with it,
    // with no gap. Without a product the request says "mi producto".
    void requestLines_data()
    {
        QTest::addColumn<std::optional<QString>>("product");
        QTest::addColumn<bool>("specs");
        QTest::addColumn<bool>("guides");
        QTest::addColumn<bool>("decisions");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all three") << std::optional<QString>(u"Alfa"_s) << true << true << true
                                   << (fixedHead(u"Alfa"_s) + QStringList{specsLine, guidesLine, decisionsLine}
                                       + fixedTail);
        QTest::newRow("none") << std::optional<QString>(u"Alfa"_s) << false << false << false
                              << (fixedHead(u"Alfa"_s) + fixedTail);
        QTest::newRow("decisions only") << std::optional<QString>(u"Alfa"_s) << false << false << true
                                        << (fixedHead(u"Alfa"_s) + QStringList{decisionsLine} + fixedTail);
        QTest::newRow("no product") << std::optional<QString>() << true << false << false
                                    << (fixedHead(u"mi producto"_s) + QStringList{specsLine} + fixedTail);
    }

    void requestLines()
    {
        QFETCH(std::optional<QString>, product);
        QFETCH(bool, specs);
        QFETCH(bool, guides);
        QFETCH(bool, decisions);
        QFETCH(QStringList, lines);
        // The braces fill the options by position, in the order specs, guides, decisions. Swapping
        // two of them would still compile, but the "decisions only" and "no product" rows would
        // fail.
        const QString request = DocumentRequest::prompt(product, {specs, guides, decisions});
        QCOMPARE(request.split(u'\n'), lines);
        QVERIFY(!request.endsWith(u'\n'));
        // Says in its own right that step 5 closes the request, whichever options are on.
        QVERIFY(request.split(u'\n').last().startsWith(u"5. "_s));
    }

    // Empty braces leave the options at their defaults, which ask for everything: six lines of
    // head, three items and two of tail make 11.
    void allThreeMakeElevenLines() { QCOMPARE(DocumentRequest::prompt(u"Alfa"_s, {}).split(u'\n').size(), 11); }

    // A missing product reads "tu producto" here but "mi producto" in the request: the hint speaks
    // to the person, the request speaks for them.
    void hints_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<QString>>("product");
        QTest::addColumn<QString>("hint");
        const QString tail = u" Primero te propondrá las áreas para que las revises."_s;
        QTest::newRow("claude") << u"claude"_s << std::optional<QString>(u"Alfa"_s)
                                << u"Abre Claude, añade el código de «Alfa» con + › Añadir desde GitHub, activa Tavorn "
                                   "en las herramientas y envía esta petición."_s
                + tail;
        QTest::newRow("cursor")
            << u"cursor"_s << std::optional<QString>(u"Alfa"_s)
            << u"Abre en Cursor la carpeta del código de «Alfa» y pega esta petición en el chat del "
               "agente."_s
                + tail;
        QTest::newRow("claudeCode") << u"claudeCode"_s << std::optional<QString>()
                                    << u"En una terminal, entra en la carpeta del código de «tu producto», escribe "
                                       "claude y pega esta petición."_s
                + tail;
        QTest::newRow("other") << u"other"_s << std::optional<QString>(u"Alfa"_s)
                               << u"Abre tu agente en la carpeta del código de «Alfa» y pega esta petición."_s + tail;
        // Goes through fromStored(), so a stored text that matches no raw value still gets a full
        // hint, the one for Claude.
        QTest::newRow("unknown is Claude") << u"Claude"_s << std::optional<QString>(u"Alfa"_s)
                                           << u"Abre Claude, añade el código de «Alfa» con + › Añadir desde GitHub, "
                                              "activa Tavorn en las herramientas y envía esta petición."_s
                + tail;
    }

    void hints()
    {
        QFETCH(QString, raw);
        QFETCH(std::optional<QString>, product);
        QTEST(DocumentRequest::openHint(DocumentingAgent::fromStored(raw), product), "hint");
    }

    // The command is pasted into a terminal: a name outside the repository
    // rule builds none.
    void cloneCommand_data()
    {
        QTest::addColumn<std::optional<QString>>("repository");
        QTest::addColumn<std::optional<QString>>("command");
        QTest::newRow("repository") << std::optional<QString>(u"ana/alfa-app"_s)
                                    << std::optional<QString>(u"git clone https://github.com/ana/alfa-app"_s);
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("shell") << std::optional<QString>(u"ana/alfa;rm -rf ~"_s) << std::optional<QString>();
        QTest::newRow("dot dot") << std::optional<QString>(u"ana/.."_s) << std::optional<QString>();
        // A dash is accepted inside a name, as in "ana/alfa-app", but not at its start, where
        // command-line tools read an option.
        QTest::newRow("option") << std::optional<QString>(u"-x/alfa"_s) << std::optional<QString>();
    }

    void cloneCommand()
    {
        QFETCH(std::optional<QString>, repository);
        // The web address is handed in, and the command is that address, a slash and the
        // repository.
        QTEST(DocumentRequest::cloneCommand(repository, QUrl(u"https://github.com"_s)), "command");
    }

    // The tooltip tells what a click would do, not the present state: a chip that is on offers "No
    // pedir", one that is off "Pedir también". The label continues the sentence, so its first
    // letter turns lower case.
    void chipHelp()
    {
        QCOMPARE(DocumentRequest::chipToolTip(u"Specs de lo que ya existe"_s, true),
                 u"No pedir specs de lo que ya existe"_s);
        QCOMPARE(DocumentRequest::chipToolTip(u"Guías de ayuda"_s, false), u"Pedir también guías de ayuda"_s);
    }

    // A real shell runs the script: the program gets the request as one
    // argument, quotes and line feeds intact, in the code folder.
    void terminalScriptHandsOverTheRequest()
    {
        QTemporaryDir work;
        // The blank and the quotes in the folder's name make the script's change of directory fail
        // unless the path is quoted properly.
        const QString folder = work.filePath(u"mi 'código'"_s);
        QVERIFY(QDir().mkpath(folder));
        // Stands in for Claude Code and records what it was given beside itself. The arguments are
        // separated by null bytes, because the request holds line feeds and these could not mark
        // where one argument ends.
        const QString program = writeScript(work.filePath(u"claude"_s),
                                            "dir=$(dirname \"$0\")\n"
                                            "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/args\"\n"
                                            "pwd > \"$dir/pwd\"");
        // An apostrophe would end a single-quoted text, and $(date) and the backticks would run
        // inside double quotes. All of them must arrive as plain characters.
        const QString request = DocumentRequest::prompt(u"Alfa's $(date) `x`"_s, {});
        QString opened;
        // The callback takes the place of opening a terminal. It runs the script to its end, so
        // the recorded files exist when open() returns, and its result becomes the result of
        // open().
        const bool started = ClaudeCodeTerminal::open(program, folder, request, [&](const QString &script) {
            opened = script;
            return QProcess::execute(script, {}) == 0;
        });
        QVERIFY(started);
        QCOMPARE(QFileInfo(opened).fileName(), ClaudeCodeTerminal::scriptName);
        // The script contains the whole request, so neither the group nor other users may read it.
        // The mask leaves just these two bits, and both must be off.
        QCOMPARE(QFile(opened).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // Exactly one argument: a request split at blanks or line feeds would give a longer list.
        QCOMPARE(readArguments(work.filePath(u"args"_s)), QStringList{request});
        QFile pwd(work.filePath(u"pwd"_s));
        QVERIFY(pwd.open(QIODevice::ReadOnly));
        // trimmed() removes the line feed that pwd prints after the path.
        QCOMPARE(QString::fromUtf8(pwd.readAll()).trimmed(), folder);
    }

    // Without a folder the script has no cd line, so it starts wherever the terminal does. When
    // the callback reports that nothing could be opened, open() passes the failure on.
    void terminalScriptWithoutFolderOrTerminal()
    {
        QVERIFY(!ClaudeCodeTerminal::script(u"claude"_s, std::nullopt, u"x"_s).contains("cd "));
        QVERIFY(!ClaudeCodeTerminal::open(u"claude"_s, std::nullopt, u"x"_s, [](const QString &) { return false; }));
    }
};

TAVORN_TEST_MAIN(DocumentRequestTest)
#include "tst_documentrequest.moc"
