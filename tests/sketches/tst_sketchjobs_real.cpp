// The sketch and design-decision jobs end to end: the real Claude Code
// program, the scripted model of the Anthropic stand-in and the local
// backend's MCP endpoint, which the model writes the pages through.
#include "TavornTest.h"

#include "AnthropicStub.h"
#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "ServiceStubs.h"
#include "SessionFixture.h"
#include "ai/AIState.h"
#include "platform/Uuid.h"
#include "pm/RepoCheckout.h"
#include "sketches/DesignCodeCopy.h"
#include "sketches/SketchPrompts.h"
#include "sketches/SketchesState.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

namespace {

const QString drawing = u"## Pantallas\n\n```html\n<html><body><h1>Apuntar</h1></body></html>\n```\n\n"
                        "## Notas de Tavorn\n\n- Una pantalla\n- El estado vacío\n- La carga\n\n"
                        "## Comentarios\n\n- [120,300] Tavorn: ¿Cabe el botón? — Fuente: principio de interfaz\n"_s;

// Every text a request to the model carried: prompts and tool results.
QStringList texts(const QJsonObject &body)
{
    // A message's content is either a plain string or an array of blocks, and a tool result block
    // holds content of its own in either form. The collector handles the string, then the blocks,
    // and calls itself for nested content.
    QStringList found;
    // A named std::function rather than auto, because the lambda has to call itself.
    const std::function<void(const QJsonValue &)> collect = [&](const QJsonValue &content) {
        if (content.isString())
            found.append(content.toString());
        // toArray() gives an empty array for anything that isn't one, so a plain string passes
        // this loop without effect.
        for (const QJsonValue &block : content.toArray()) {
            const QJsonObject object = block.toObject();
            if (object.contains(u"text"_s))
                found.append(object.value(u"text"_s).toString());
            if (object.contains(u"content"_s))
                collect(object.value(u"content"_s));
        }
    };
    for (const QJsonValue &message : body.value(u"messages"_s).toArray())
        collect(message.toObject().value(u"content"_s));
    return found;
}

// Writes a project settings file whose hooks leave a mark when they run.
} // namespace

class SketchJobsRealTest : public QObject
{
    Q_OBJECT

    ClaudeFixture m_claude;
    // Owns the session of the running test. Slots connected to its state end when cleanup() resets
    // it.
    std::unique_ptr<SessionFixture> f;
    // The last spec init() writes, S-4, which the sketches and the decision relate to.
    LocalPage m_spec;

    // Compares whole texts, not parts of them: the prompt has to arrive as one text of its own,
    // exactly as SketchPrompts builds it. `from` leaves out the calls made before the job under
    // test.
    bool promptSent(const QString &prompt, qsizetype from) const
    {
        const QList<StubRequest> calls = m_claude.modelCalls().mid(from);
        return std::ranges::any_of(calls,
                                   [&](const StubRequest &call) { return texts(call.bodyJson()).contains(prompt); });
    }

    // The first page the state stores that passes `test`, once it is there.
    template <typename Test> std::shared_ptr<std::optional<LocalPage>> whenStored(Test test)
    {
        // Shared by the slot and the caller, so the caller sees the page the slot finds later. It
        // stays empty if no page passes.
        auto found = std::make_shared<std::optional<LocalPage>>();
        // Pages already stored are tested too at the next change, so `test` must be one that they
        // fail.
        connect(f->state.get(), &AppState::storePageListChanged, this, [this, found, test] {
            if (found->has_value())
                return;
            for (const LocalPage &page : f->store().pages()) {
                // A copy taken at this moment. What the model writes later doesn't reach it, which
                // lets tests check the page as the job first made it.
                if (test(page)) {
                    *found = page;
                    return;
                }
            }
        });
        return found;
    }

    // Writes to the backend only; the state knows the page after f->sync(). sketchPage(3) makes a
    // title that ends in "S-4 · v3".
    LocalPage sketchPage(int version)
    {
        LocalPage page = SignedInBackend::newPage(
            f->product.id, SketchesState::sketchPrefix + u"S-4 · v"_s + QString::number(version));
        // The area and the related spec are both needed, along with the title, for the state to
        // count the page as a sketch.
        page.area = AppState::sketchArea;
        page.related = {m_spec.id};
        page.content = drawing;
        f->server.writePage(page);
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        QVERIFY(m_claude.start());
    }

    void init()
    {
        f = std::make_unique<SessionFixture>();
        // The fourth spec of the product: S-4.
        for (int i = 1; i <= 4; ++i) {
            m_spec = SignedInBackend::newPage(f->product.id, i < 4 ? u"Spec %1"_s.arg(i) : u"Apuntar un gasto"_s, {},
                                              std::nullopt, i, PageKind::spec);
            f->server.writePage(m_spec);
        }
        // The specs are written before this, so the session has them from its start and the next
        // lines can read them without another sync.
        f->start();
        f->state->setSelectedProductID(f->product.id);
        // The titles and prompts below have S-4 written in them, so a different code would make
        // their failures hard to read.
        QCOMPARE(f->page(m_spec.id).summary().code(), u"S-4"_s);
        f->state->ai().setClaudeStatus(ClaudeFixture::signedIn());
    }

    void cleanup()
    {
        // The session goes first, so nothing of it is left using the cached checkouts when their
        // folder is deleted.
        f.reset();
        QDir(RepoCheckout::cacheRoot()).removeRecursively();
    }

    // The placeholder is in the backend before the model runs; the model's
    // drawing, written through MCP, is here after the closing sync.
    void drawingTheFirstVersion()
    {
        // The specs relate to nothing, so the first page related to exactly this spec is the new
        // sketch.
        const auto placeholder = whenStored([this](const LocalPage &page) { return page.related == QList{m_spec.id}; });
        // The model reads and writes the new page, whose id is known once stored.
        bool scripted = false;
        // Slots run in the order they were connected, so the watcher above has already filled
        // `placeholder` when this one runs for the same change.
        connect(f->state.get(), &AppState::storePageListChanged, this, [&] {
            if (scripted || !placeholder->has_value())
                return;
            // The page the model writes raises the signal again; without this mark the script
            // would be set a second time.
            scripted = true;
            const QString sketchID = Uuid::lower((*placeholder)->id);
            // Three turns in order: read the placeholder, replace its content, then close with a
            // text that calls no tool.
            m_claude.anthropic().setScript(AnthropicScript{{
                AnthropicTurn::toolUse(u"mcp__tavorn__get_page"_s, {{u"page"_s, sketchID}}),
                AnthropicTurn::toolUse(u"mcp__tavorn__update_page"_s, {{u"page"_s, sketchID}, {u"content"_s, drawing}}),
                AnthropicTurn::text(u"Boceto listo."_s),
            }});
        });
        QString job;
        connect(&f->state->ai(), &AIState::pmJobChanged, this, [&] {
            // Keeps the title of the first job value seen, from while the job was starting, not
            // from its end.
            if (f->state->ai().pmJob() && job.isEmpty())
                job = f->state->ai().pmJob()->title;
        });
        const qsizetype callsBefore = m_claude.modelCallCount();

        blockingWait(f->state->sketches().sketchSpec(m_spec.id, std::nullopt), 180s);

        QVERIFY(placeholder->has_value());
        // Still the placeholder as first stored, although the drawing has replaced it in the store
        // by now.
        const LocalPage created = **placeholder;
        QCOMPARE(created.title, u"Boceto · S-4 · v1"_s);
        QCOMPARE(created.content, u"## Pantallas\n\nTavorn está dibujando…\n"_s);
        QCOMPARE(job, u"Bocetar S-4"_s);
        const PMJob ended = *f->state->ai().pmJob();
        QVERIFY2(!ended.error, qPrintable(ended.error.value_or(QString())));
        QCOMPARE(ended.step, u"Listo: bocetar S-4."_s);
        QCOMPARE(ended.pageID, std::optional(created.id));
        QVERIFY(promptSent(SketchPrompts::sketch(f->product.name, m_spec.id, false, std::nullopt, created.id),
                           callsBefore));
        // What get_page gave the model: the placeholder, already in the backend.
        const QList<StubRequest> calls = m_claude.modelCalls().mid(callsBefore);
        // The placeholder's words reach the model only if the page could be read from the backend
        // during the run, which shows it was sent there before.
        QVERIFY(std::ranges::any_of(calls, [](const StubRequest &call) {
            return texts(call.bodyJson()).join(u'\n').contains(u"Tavorn está dibujando…"_s);
        }));

        QCOMPARE(f->page(created.id).content, drawing);
        QCOMPARE(f->state->sketches().sketchHTML(created.id),
                 std::optional(u"<html><body><h1>Apuntar</h1></body></html>"_s));
        QCOMPARE(f->state->sketches().sketchComments(created.id).first().text, u"¿Cabe el botón?"_s);
    }

    void afterTheThirdComesTheFourth()
    {
        sketchPage(1);
        sketchPage(2);
        const LocalPage v3 = sketchPage(3);
        f->sync();
        QCOMPARE(f->state->sketches().ofSpec(m_spec.id).size(), 3);
        // Set ahead of the job, as this script needs no id. The model writes nothing here: only
        // the number and the prompt matter.
        m_claude.anthropic().setScript(AnthropicScript{{AnthropicTurn::text(u"Boceto listo."_s)}});
        const auto drawn = whenStored([](const LocalPage &page) { return page.title.endsWith(u" · v4"_s); });
        const qsizetype callsBefore = m_claude.modelCallCount();

        blockingWait(f->state->sketches().sketchSpec(m_spec.id, std::nullopt), 180s);

        QVERIFY(drawn->has_value());
        QCOMPARE((*drawn)->title, u"Boceto · S-4 · v4"_s);
        const QString prompt = SketchPrompts::sketch(f->product.name, m_spec.id, false, v3.id, (*drawn)->id);
        // The prompt above comes from the same builder the job is expected to use, so its wording
        // about version 3 is checked on its own.
        QVERIFY(prompt.contains(u"Hay una versión anterior (id "_s + Uuid::lower(v3.id) + u")"_s));
        QVERIFY(promptSent(prompt, callsBefore));
        QCOMPARE(f->state->sketches().ofSpec(m_spec.id).first().version, 4);
    }

    // The decision names the other versions, highest first; the model gives it
    // its title and text.
    void choosingTheSecondOfThree()
    {
        const LocalPage v1 = sketchPage(1);
        const LocalPage v2 = sketchPage(2);
        const LocalPage v3 = sketchPage(3);
        f->sync();
        const auto decision = whenStored([](const LocalPage &page) { return page.kind == PageKind::decision; });
        bool scripted = false;
        connect(f->state.get(), &AppState::storePageListChanged, this, [&] {
            // Sets the script once, when the decision is first stored, since its id has to go into
            // the tool call.
            if (!scripted && decision->has_value()) {
                scripted = true;
                m_claude.anthropic().setScript(AnthropicScript{{
                    AnthropicTurn::toolUse(u"mcp__tavorn__update_page"_s,
                                           {{u"page"_s, Uuid::lower((*decision)->id)},
                                            {u"title"_s, u"Apuntamos con un solo botón"_s},
                                            {u"content"_s, u"## Contexto\n\nHabía que elegir.\n"_s}}),
                    AnthropicTurn::text(u"Decisión escrita."_s),
                }});
            }
        });
        // Versions come highest first, v3, v2, v1, so index 1 is v2.
        const Sketch chosen = f->state->sketches().ofSpec(m_spec.id).at(1);
        QCOMPARE(chosen.id, v2.id);
        const qsizetype callsBefore = m_claude.modelCallCount();

        blockingWait(f->state->sketches().chooseSketch(chosen), 180s);

        QVERIFY(decision->has_value());
        // The copy holds the title the job gave the page; the model's own title is checked further
        // down on the stored page.
        QCOMPARE((*decision)->title, u"Diseño de Apuntar un gasto: boceto v2"_s);
        // The list without index 1: mid(0, 1) gives v3 and mid(2) gives v1.
        const QString prompt = SketchPrompts::decision(f->product.name, m_spec.title, m_spec.id, chosen,
                                                       f->state->sketches().ofSpec(m_spec.id).mid(0, 1)
                                                           + f->state->sketches().ofSpec(m_spec.id).mid(2),
                                                       (*decision)->id);
        QVERIFY(prompt.contains(u"Las otras versiones son: v3 (id "_s + Uuid::lower(v3.id) + u"), v1 (id "_s
                                + Uuid::lower(v1.id) + u")."_s));
        QVERIFY(promptSent(prompt, callsBefore));
        const PMJob ended = *f->state->ai().pmJob();
        QVERIFY2(!ended.error, qPrintable(ended.error.value_or(QString())));
        QCOMPARE(ended.pageID, std::optional((*decision)->id));
        const LocalPage written = f->page((*decision)->id);
        QCOMPARE(written.title, u"Apuntamos con un solo botón"_s);
        QCOMPARE(written.content, u"## Contexto\n\nHabía que elegir.\n"_s);
        // Order counts: the spec first, then the chosen sketch.
        QCOMPARE(written.related, (QList<QUuid>{m_spec.id, v2.id}));
        QCOMPARE(f->state->sketches().decision(v2.id)->id, written.id);
    }

    // A sketch job only reads: the hooks of the folder it reads never run,
    // neither in a downloaded copy, which may be anyone's code, nor in the
    // maker's own folder (tst_claudecode_real shows the same hooks run for
    // a build).
    void noFoldersHooksRun()
    {
        const QString copy = *DesignCodeCopy::folder(u"acme/app"_s);
        QTemporaryDir own;
        // Both marks lie outside the folders the jobs read, so the folders hold nothing but their
        // settings.
        const QString copyMark = own.filePath(u"copy-hook-ran"_s);
        const QString ownMark = own.filePath(u"own-hook-ran"_s);
        writeHooks(copy, copyMark);
        writeHooks(own.filePath(u"code"_s), ownMark);

        m_claude.anthropic().setScript(AnthropicScript{{AnthropicTurn::text(u"Boceto listo."_s)}});
        blockingWait(f->state->sketches().sketchSpec(m_spec.id, copy), 180s);
        // Checked before the mark: a job that failed early would leave no mark either and prove
        // nothing.
        QVERIFY2(!f->state->ai().pmJob()->error, qPrintable(f->state->ai().pmJob()->error.value_or(QString())));
        QVERIFY(!QFileInfo::exists(copyMark));

        // Set anew for the second job, so that it too has a closing turn to receive.
        m_claude.anthropic().setScript(AnthropicScript{{AnthropicTurn::text(u"Boceto listo."_s)}});
        blockingWait(f->state->sketches().sketchSpec(m_spec.id, own.filePath(u"code"_s)), 180s);
        QVERIFY2(!f->state->ai().pmJob()->error, qPrintable(f->state->ai().pmJob()->error.value_or(QString())));
        QVERIFY(!QFileInfo::exists(ownMark));
    }
};

TAVORN_TEST_MAIN(SketchJobsRealTest)
#include "tst_sketchjobs_real.moc"
