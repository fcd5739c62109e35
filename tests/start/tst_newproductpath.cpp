// The new-product path: which steps are done and what each says, the stack
// the product's texts ask for, the path card and the create-project sheet
// (their models and pictures of both), the decision page and the prompt, and
// creations that stop before Claude Code runs.
#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "ChildWidget.h"
#include "ClaudeFixture.h"
#include "GitRepositories.h"
#include "GoldenFile.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "ai/AIState.h"
#include "pm/PMState.h"
#include "research/ResearchState.h"
#include "services/metrics/MetricsConnection.h"
#include "start/CreateProjectSheet.h"
#include "start/CreateProjectSheetModel.h"
#include "start/NewProductPath.h"
#include "start/NewProductPathModel.h"
#include "start/ProjectState.h"
#include "ui/style/StyledButton.h"
#include "ui/style/WrappedText.h"

#include "app/SheetRequests.h"

#include <QDialog>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using test::child;
using test::StateFixture;
using Mark = NewProductPathModel::Mark;
using Blocker = CreateProjectSheetModel::Blocker;

// A selected product whose pages, research and links each test sets.
struct PathFixture
{
    // Must stay declared before product: members are initialised in declaration order, and product
    // comes from a call on f.
    StateFixture f;
    Product product = f.openWithProduct(u"Mi App Genial"_s);

    // Puts a spec with exactly these fields in the store and returns a copy, which is mostly
    // wanted for its id. The number is given to addPage and set again on the page, and the title
    // passed to addPage is replaced.
    LocalPage spec(int number, const QString &title, PageStatus status, const QString &content = {})
    {
        LocalPage page = f.addPage(product.id, PageKind::spec, u"x"_s, std::nullopt, number);
        page.title = title;
        page.number = number;
        page.status = status;
        page.content = content;
        // page is a local copy, so the four edits above reach the state only through this put.
        f.state.store()->put(page);
        return page;
    }

    // Creates a question, then that many conversations under it, named "Persona 0", "Persona 1"
    // and so on. With the default of 0 the question exists but nobody has been talked to, which is
    // what several tests need.
    QUuid question(const QString &text, int conversations = 0)
    {
        const QUuid id = *f.state.research().createQuestion(text, u"si seguimos"_s);
        for (int n = 0; n < conversations; ++n)
            f.state.research().createConversation(id, u"Persona %1"_s.arg(n), u"Notas"_s);
        return id;
    }

    // Edits the fixture's own copy and then makes it the store's whole product list. Both must
    // change together: done(), detail() and sheet() pass this copy, while path() gives only the id
    // and reads the product from the state.
    void change(const std::function<void(Product &)> &edit)
    {
        edit(product);
        f.state.store()->setProducts({product});
    }

    QSet<NewProductStep> done() const { return f.state.project().newProductDone(product); }
    QString detail(NewProductStep step) const { return f.state.project().newProductDetail(step, product); }
    NewProductPathModel path() const { return NewProductPathModel::of(f.state, product.id); }
    CreateProjectSheetModel sheet(ProjectStack stack = ProjectStack::nextjs, const QString &name = u"mi-app"_s) const
    {
        return CreateProjectSheetModel::of(f.state, product, stack, name);
    }

    // Sets the status directly, so no program is run to find it. Not calling this leaves the
    // status unknown, which is a different case from signedIn(false). The program's path matters
    // too, because gh is also found in the folder beside it.
    void signedIn(bool loggedIn = true, const QString &program = u"/usr/bin/true"_s)
    {
        f.state.ai().setClaudeStatus(ClaudeCode::Status{program, std::nullopt, loggedIn, std::nullopt, std::nullopt});
    }
};

// A QSet has no fixed order, so the ids are sorted before a test compares them with a written list
// such as {1, 3, 5}.
QList<int> ids(const QSet<NewProductStep> &steps)
{
    QList<int> numbers;
    for (const NewProductStep step : steps)
        numbers.append(step.id());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// "✓" done, "●" current, "·" neither, one per step.
QString marks(const NewProductPathModel &model)
{
    QString found;
    for (const NewProductPathModel::Row &row : model.rows)
        found += row.mark == Mark::done ? u"✓"_s : row.mark == Mark::current ? u"●"_s : u"·"_s;
    return found;
}

} // namespace

// Tests that need state build their own PathFixture, so products, pages and jobs do not pass from
// one to the next. Files under the home folder do outlast a test, which is why the tests that look
// there first remove what an earlier one may have left.
class NewProductPathTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // A temporary folder can fail to be created, and a failure here makes Qt Test skip every test
    // function. Later tests use the path as a product's code folder.
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void steps()
    {
        QCOMPARE(NewProductStep::allCases().size(), 7);
        QCOMPARE(NewProductStep(NewProductStep::project).title(), u"Crear el proyecto"_s);
        // Ids run from 1 to 7, as the interface counts them, so 0 and 8 test the values just
        // outside both ends.
        QCOMPARE(NewProductStep::fromID(4), std::optional<NewProductStep>(NewProductStep::project));
        QCOMPARE(NewProductStep::fromID(0), std::nullopt);
        QCOMPARE(NewProductStep::fromID(8), std::nullopt);
        QCOMPARE(ProjectStack::fromRawValue(u"swiftui"), std::optional<ProjectStack>(ProjectStack::swiftui));
        // Raw values are matched with their case: the stack's own value is "expo", so "Expo" gives
        // nothing.
        QCOMPARE(ProjectStack::fromRawValue(u"Expo"), std::nullopt);
        // The import alias is the five characters "@/*" with its quotes.
        QVERIFY(
            ProjectStack(ProjectStack::nextjs).setup().contains(u"--import-alias \"@/*\" --use-npm, sin preguntas)"_s));
    }

    // Spec texts and question titles, never spec titles; the reason quotes
    // the words looked for, in their order.
    void recommendedStack_data()
    {
        // Each entry of contents becomes the text of one spec, and an empty question means that no
        // question is created.
        QTest::addColumn<QStringList>("contents");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("reason");
        // The reason when no word is found. The rows whose words only look like a match expect it
        // too, so a false match shows in both the stack and the reason.
        const QString web = u"Nada pide una app de tienda: una web se lanza antes y se cambia más rápido."_s;
        QTest::newRow("nothing") << QStringList() << QString() << u"nextjs"_s << web;
        // When both kinds of word appear the mobile ones win, and the reason quotes only those:
        // "mac" is left out.
        QTest::newRow("iphone beats mac") << QStringList{u"Una app para iPhone y para Mac."_s} << QString() << u"expo"_s
                                          << u"Tus specs hablan de iphone: una app móvil."_s;
        // Android comes first in the texts but second in the reason, so the order is that of the
        // word list. "MÓVIL" also shows that case is ignored for accented letters.
        QTest::newRow("two mobile words, in the list's order")
            << QStringList{u"Funciona en Android."_s, u"Se usa desde el MÓVIL."_s} << QString() << u"expo"_s
            << u"Tus specs hablan de móvil y android: una app móvil."_s;
        QTest::newRow("desktop only") << QStringList{u"Vive en la barra de menús."_s} << QString() << u"swiftui"_s
                                      << u"Tus specs hablan de barra de menús: una app nativa encaja mejor."_s;
        // "mac" begins both "macro" and "macarrones", so a plain substring search would wrongly
        // recommend a native app here.
        QTest::newRow("mac inside a word")
            << QStringList{u"Una macro de texto con macarrones."_s} << QString() << u"nextjs"_s << web;
        QTest::newRow("mac as a word") << QStringList{u"En el Mac, arriba."_s} << QString() << u"swiftui"_s
                                       << u"Tus specs hablan de mac: una app nativa encaja mejor."_s;
        // The exception to whole words: "macOS" counts although letters follow "mac", and the
        // reason quotes the shorter word.
        QTest::newRow("macOS") << QStringList{u"Para macOS 14."_s} << QString() << u"swiftui"_s
                               << u"Tus specs hablan de mac: una app nativa encaja mejor."_s;
        QTest::newRow("máquina is not mac")
            << QStringList{u"Una máquina de café."_s} << QString() << u"nextjs"_s << web;
        // The word looked for is a stem, so it matches inside "notificaciones", and the reason
        // quotes the stem rather than the word the spec used.
        QTest::newRow("notificaciones") << QStringList{u"Avisa con notificaciones."_s} << QString() << u"expo"_s
                                        << u"Tus specs hablan de notificaci: una app móvil."_s;
        QTest::newRow("a question's title")
            << QStringList() << u"¿Usan la cámara?"_s << u"expo"_s << u"Tus specs hablan de cámara: una app móvil."_s;
    }

    void recommendedStack()
    {
        QFETCH(QStringList, contents);
        QFETCH(QString, question);
        QFETCH(QString, stack);
        QFETCH(QString, reason);
        PathFixture p;
        // Titles are never searched.
        p.spec(1, u"App móvil con iPhone"_s, PageStatus::research);
        // Numbering starts at 2 because the spec above, whose title is full of mobile words, holds
        // 1. That spec is present in every row, so the rows expecting "nextjs" would fail if
        // titles were searched.
        for (qsizetype i = 0; i < contents.size(); ++i)
            p.spec(int(i) + 2, u"Spec"_s, PageStatus::concept_, contents.at(i));
        if (!question.isEmpty())
            p.question(question);
        const StackRecommendation recommended = p.f.state.project().recommendedStack();
        QCOMPARE(recommended.stack.rawValue(), stack);
        QCOMPARE(recommended.reason, reason);
    }

    // setUp names the branch of the test body that prepares the product; an empty one leaves it
    // untouched. The details follow the order of the shown list in that body.
    void doneStepsAndDetails_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QList<int>>("done");
        QTest::addColumn<QStringList>("details"); // idea, research, mvp, project
        // What each step says while it has nothing of its own to report. Rows replace only the
        // entries their set-up changes, so the others are checked to have stayed the same.
        const QStringList empty{u"Cuéntale a Tavorn qué quieres hacer y para quién"_s,
                                u"Habla con 5 personas antes de construir"_s,
                                u"Las specs de lo mínimo para probarlo con gente"_s,
                                u"Tavorn te propone la tecnología y monta la base del código"_s};
        QTest::newRow("nothing") << QString() << QList<int>() << empty;
        QTest::newRow("an idea") << u"idea"_s << QList<int>{1}
                                 << QStringList{u"«Registro»"_s, empty[1], empty[2], empty[3]};
        // One conversation is enough for the step to be done, although its text asks for five
        // people.
        QTest::newRow("one conversation") << u"conversation"_s << QList<int>{2}
                                          << QStringList{empty[0], u"Research · 1 conversación"_s, empty[2], empty[3]};
        // Something written under the question also completes the research step, but the detail
        // counts conversations, so it keeps its first text.
        QTest::newRow("learned, no conversation") << u"learned"_s << QList<int>{2} << empty;
        // The MVP detail names four specs at most: of S-3 to S-8, the last two are left out. The
        // idea's detail takes the first spec, S-3.
        QTest::newRow("six specs in design")
            << u"design"_s << QList<int>{1, 3}
            << QStringList{u"«Registro»"_s, empty[1], u"MVP: S-3 Registro, S-4 Pagos, S-5 Perfil, S-6 Avisos"_s,
                           empty[3]};
        QTest::newRow("a repository") << u"repository"_s << QList<int>{4}
                                      << QStringList{empty[0], empty[1], empty[2], u"Repositorio ana/alfa"_s};
        // A local code folder completes the project step just as a repository does, but only a
        // repository is named in the detail.
        QTest::newRow("a code folder") << u"folder"_s << QList<int>{4} << empty;
        // Steps are judged one by one: a launched spec completes 1, 3 and 5 while research and the
        // project stay open.
        QTest::newRow("launched out of order")
            << u"launched"_s << QList<int>{1, 3, 5}
            << QStringList{u"«Registro»"_s, empty[1], u"MVP: S-3 Registro"_s, empty[3]};
        QTest::newRow("published before building") << u"vercel"_s << QList<int>{6} << empty;
        QTest::newRow("measured") << u"posthog"_s << QList<int>{7} << empty;
    }

    void doneStepsAndDetails()
    {
        QFETCH(QString, setUp);
        QFETCH(QList<int>, done);
        QFETCH(QStringList, details);
        PathFixture p;
        if (setUp == u"idea"_s) {
            // A spec still in discovery is an idea but not yet part of the MVP, so only step 1 is
            // done.
            p.spec(3, u"Registro"_s, PageStatus::discovery);
        } else if (setUp == u"conversation"_s) {
            p.question(u"¿Pagarían?"_s, 1);
            // A second question without conversations must not raise the count, which stays at "1
            // conversación".
            p.question(u"¿Cuántos?"_s);
        } else if (setUp == u"learned"_s) {
            const QUuid id = p.question(u"¿Pagarían?"_s);
            // question() returns only the id, so the page is read back and the new line is added
            // to the content it already has.
            const LocalPage question = p.f.page(id);
            p.f.state.saveLocal(id, std::nullopt, question.content + u"\n- Sí, si es barato\n"_s);
        } else if (setUp == u"design"_s) {
            const QStringList titles{u"Registro"_s, u"Pagos"_s, u"Perfil"_s, u"Avisos"_s, u"Buscar"_s, u"Ajustes"_s};
            // Added from S-8 down to S-3, so the expected detail, which starts at S-3, proves that
            // specs are ordered by number and not by when they were created. The index is signed,
            // which lets the loop end after 0.
            for (qsizetype i = titles.size() - 1; i >= 0; --i)
                p.spec(int(i) + 3, titles.at(i), PageStatus::design);
        } else if (setUp == u"repository"_s) {
            p.change([](Product &product) { product.githubRepo = u"ana/alfa"_s; });
        } else if (setUp == u"folder"_s) {
            p.f.state.pm().setRepoFolder(m_home.path(), p.product.id);
        } else if (setUp == u"launched"_s) {
            p.spec(3, u"Registro"_s, PageStatus::launched);
        } else if (setUp == u"vercel"_s) {
            p.change([](Product &product) { product.vercelProjectID = u"prj_1"_s; });
        } else if (setUp == u"posthog"_s) {
            // Written straight into the defaults as JSON under the product's own key, so the step
            // is done without contacting PostHog.
            p.f.defaults.setValue(MetricsConnection::key(Service::posthog, p.product.id),
                                  QJsonDocument(MetricsConnection{u"Alfa"_s, u"1"_s, u"eu"_s}.toJson()).toJson());
        }
        QCOMPARE(ids(p.done()), done);
        const QList<NewProductStep> shown{NewProductStep::idea, NewProductStep::research, NewProductStep::mvp,
                                          NewProductStep::project};
        for (qsizetype i = 0; i < shown.size(); ++i)
            QCOMPARE(p.detail(shown.at(i)), details.at(i));
        // Holds in every row, also with PostHog connected: this step's detail does not depend on
        // what has been done.
        QCOMPARE(p.detail(NewProductStep::measure), u"Con PostHog: ¿la gente vuelve?"_s);
    }

    // The card's marks follow the first step not done; it hides for good
    // per product, and once project, build and publish are all done.
    void pathCard()
    {
        PathFixture p;
        // In concept a spec already counts for the MVP, so this single page completes both the
        // idea and the MVP steps.
        p.spec(3, u"Registro"_s, PageStatus::concept_);
        p.question(u"¿Pagarían?"_s, 2);
        NewProductPathModel model = p.path();
        QVERIFY(model.isVisible);
        QCOMPARE(model.current, NewProductStep::project);
        QCOMPARE(marks(model), u"✓✓✓●···"_s);
        QCOMPARE(model.rows.at(2).detail, u"MVP: S-3 Registro"_s);
        QCOMPARE(model.button, u"Crear el proyecto"_s);
        QVERIFY(model.buttonEnabled);

        // Publishing early marks step 6 as done without moving the current step, which remains the
        // first one open.
        p.change([](Product &product) { product.vercelProjectID = u"prj_1"_s; });
        QCOMPARE(p.path().current, NewProductStep::project);
        QCOMPARE(marks(p.path()), u"✓✓✓●·✓·"_s);
        // A spec in build completes step 5 and the repository completes step 4. With step 6 done
        // above, the card goes, although measuring is still open.
        p.spec(4, u"Pagos"_s, PageStatus::build);
        p.change([](Product &product) { product.githubRepo = u"ana/alfa"_s; });
        QVERIFY(!p.path().isVisible);

        PathFixture other;
        other.spec(1, u"Idea"_s, PageStatus::research);
        NewProductPathModel::hide(other.f.defaults, other.product.id);
        QVERIFY(!other.path().isVisible);
        // The key is spelled out here, with the id in capitals and without braces, because it is
        // stored: a different spelling would bring back the cards people have hidden.
        QCOMPARE(other.f.defaults.boolean(u"newProduct.hidden."_s
                                          + other.product.id.toString(QUuid::WithoutBraces).toUpper()),
                 std::optional<bool>(true));
        // The first product's card is hidden too, but because its steps are done. That is worked
        // out each time and nothing is stored for it.
        QVERIFY(p.f.defaults.boolean(NewProductPathModel::hiddenKey(p.product.id)) == std::nullopt);
    }

    // Any running job turns the project button off; only the creation's own
    // shows its progress; a finished one leaves the button on.
    void pathCardFollowsTheJob()
    {
        // Idea, research and MVP must be done first, so that the card's button is the one that
        // creates the project.
        PathFixture p;
        p.spec(3, u"Registro"_s, PageStatus::concept_);
        p.question(u"¿Pagarían?"_s, 1);
        QCOMPARE(p.path().current, NewProductStep::project);
        AIState &ai = p.f.state.ai();
        const quint64 review = *ai.beginPMJob(u"Revisar S-3"_s);
        QVERIFY(!p.path().buttonEnabled);
        QCOMPARE(p.path().progress, std::nullopt);
        // Ending this job frees the runner for the creation, which begins next.
        ai.changePMJob(review, [](PMJob &job) { job.running = false; });
        // The title is what tells a creation from other jobs here, so it has to be ProjectState's
        // own constant.
        const quint64 creating = *ai.beginPMJob(ProjectState::createJobTitle);
        ai.changePMJob(creating, [](PMJob &job) { job.step = u"Escribiendo README.md"_s; });
        QVERIFY(!p.path().buttonEnabled);
        QCOMPARE(p.path().progress, std::optional<QString>(u"Escribiendo README.md"_s));
        ai.changePMJob(creating, [](PMJob &job) { job.running = false; });
        QVERIFY(p.path().buttonEnabled);
        QCOMPARE(p.path().progress, std::nullopt);

        // Each other step's button leads to its place.
        NewProductPathModel::run(p.f.state, NewProductStep::research);
        QCOMPARE(p.f.state.screen(), AppScreen::research());
        NewProductPathModel::run(p.f.state, NewProductStep::idea);
        QVERIFY(p.f.state.sheets().showingInterview());
    }

    // "Crear el proyecto" is off for the first reason that holds, in order.
    void createBlockers_data()
    {
        // Most blocked rows have several reasons at once, so each one shows which wins: the name,
        // then an unknown status, signed out, gh, and last a running job.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("claude"); // 0 unknown, 1 signed out, 2 signed in
        QTest::addColumn<bool>("jobRunning");
        QTest::addColumn<int>("gh"); // 0 nowhere, 1 in ~/.local/bin, 2 beside Claude Code
        QTest::addColumn<int>("blocker");
        QTest::addColumn<QString>("help");
        const QString needs = u"Necesito Claude Code con tu sesión iniciada en este ordenador"_s;
        const QString create = u"Crear el repositorio y la base del código"_s;
        const QString noGh = u"Necesito gh para crear el repositorio en tu GitHub"_s;
        // The help is not chosen by the blocker alone: the name blocks here, yet the text asks for
        // Claude Code because its status is unknown. The next row has the same blocker while
        // signed in and gets the ordinary text.
        QTest::newRow("punctuation only") << u"¡¿…?!"_s << 0 << true << 1 << int(Blocker::noSlug) << needs;
        QTest::newRow("not a GitHub name") << u"应用"_s << 2 << false << 1 << int(Blocker::noSlug) << create;
        QTest::newRow("no status yet") << u"mi-app"_s << 0 << true << 1 << int(Blocker::noClaudeStatus) << needs;
        QTest::newRow("signed out") << u"mi-app"_s << 1 << true << 1 << int(Blocker::signedOut) << needs;
        QTest::newRow("no gh") << u"mi-app"_s << 2 << true << 0 << int(Blocker::noGh) << noGh;
        QTest::newRow("a job running") << u"mi-app"_s << 2 << true << 1 << int(Blocker::jobRunning) << create;
        QTest::newRow("ready") << u"Mi App"_s << 2 << false << 1 << int(Blocker::none) << create;
        QTest::newRow("gh beside Claude Code") << u"Mi App"_s << 2 << false << 2 << int(Blocker::none) << create;
    }

    void createBlockers()
    {
        QFETCH(QString, name);
        QFETCH(int, claude);
        QFETCH(bool, jobRunning);
        QFETCH(int, blocker);
        QFETCH(QString, help);
        QFETCH(int, gh);
        const QString userBin = QDir::homePath() + u"/.local/bin"_s;
        QTemporaryDir claudeFolder;
        QDir().mkpath(userBin);
        // A script left by an earlier run would make the "no gh" row find one.
        QFile::remove(userBin + u"/gh"_s);
        if (gh == 1)
            test::writeScript(userBin + u"/gh"_s, "exit 0\n");
        else if (gh == 2)
            test::writeScript(claudeFolder.filePath(u"gh"_s), "exit 0\n");
        PathFixture p;
        // With 0 the status is never set. For gh in 2 the program is given as a path in the
        // temporary folder; no such file is written, since only its folder matters for finding gh.
        if (claude > 0)
            p.signedIn(claude == 2, gh == 2 ? claudeFolder.filePath(u"claude"_s) : u"/usr/bin/true"_s);
        if (jobRunning)
            p.f.state.ai().beginPMJob(u"Revisar S-1"_s);
        const CreateProjectSheetModel model = p.sheet(ProjectStack::nextjs, name);
        // Removed before the checks and after the model is built. A failed QCOMPARE returns at
        // once, and the script would then stay in the home folder for other tests.
        QFile::remove(userBin + u"/gh"_s);
        QCOMPARE(int(model.blocker), blocker);
        QCOMPARE(model.createHelp, help);
        QCOMPARE(model.footer.startsWith(u"No encuentro gh"_s), blocker == int(Blocker::noGh));
    }

    // A run that "succeeded" has made the project only once its first commit
    // is pushed to its "origin".
    void whatACreationMissed_data()
    {
        // The stages add up: a row that has pushed has also committed and added the remote.
        QTest::addColumn<int>("reached"); // 0 empty repository, 1 committed, 2 origin added, 3 pushed
        QTest::addColumn<QString>("missing");
        const QString origin = u"El proyecto está en ~/hecho, pero no se ha subido a GitHub: "_s;
        QTest::newRow("empty") << 0
                               << u"Claude Code ha terminado, pero ~/hecho no tiene ningún commit: el proyecto no "
                                  "está creado. Vuelve a intentarlo."_s;
        QTest::newRow("committed") << 1
                                   << origin
                + u"falta su remoto «origin». Súbelo con gh y enlaza el repositorio en Producción."_s;
        QTest::newRow("origin, no push") << 2
                                         << origin
                + u"nada ha llegado a su remoto «origin». Súbelo con gh y enlaza el repositorio en Producción."_s;
        QTest::newRow("pushed") << 3 << QString();
    }
    void whatACreationMissed()
    {
        QFETCH(int, reached);
        test::GitRepositories repos;
        const QString folder = QDir::homePath() + u"/hecho"_s;
        // Rows share this folder, and commits or a remote from the row before would hide what this
        // one is missing.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // The branch is named here so that the result does not depend on the git settings of the
        // computer running the test.
        test::GitRepositories::git(folder, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        if (reached >= 1)
            test::GitRepositories::commit(folder, u"README.md"_s, u"Base del proyecto"_s);
        if (reached >= 2) {
            repos.makeRemote(u"ana/hecho"_s);
            test::GitRepositories::git(folder,
                                       {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/ana/hecho.git"_s});
        }
        if (reached >= 3)
            test::GitRepositories::git(folder, {u"push"_s, u"-q"_s, u"-f"_s, u"-u"_s, u"origin"_s, u"HEAD:main"_s});
        // No value means that nothing is missing. It becomes an empty string below to match the
        // "pushed" row.
        const std::optional<QString> missing = test::blockingWait(ProjectState::whatCreationMissed(folder));
        QTEST(missing.value_or(QString()), "missing");
    }

    void sheetLines()
    {
        // The text recommends Expo while the sheet is built for Next.js, so the recommended and
        // the chosen mark must land on different cards.
        PathFixture p;
        p.spec(2, u"Registro"_s, PageStatus::concept_, u"Con notificaciones en el iPhone."_s);
        CreateProjectSheetModel model = p.sheet(ProjectStack::nextjs, u"Mi App Genial"_s);
        QCOMPARE(model.heading, u"Crear el proyecto de Mi App Genial"_s);
        QCOMPARE(model.folder, u"~/Tavorn/mi-app-genial"_s);
        QCOMPARE(model.decision, u"Tecnología de Mi App Genial, con su porqué"_s);
        QCOMPARE(model.cards.size(), 3);
        QCOMPARE(model.cards.at(0).stack, ProjectStack::expo);
        QVERIFY(model.cards.at(0).recommended && !model.cards.at(0).chosen);
        QCOMPARE(model.cards.at(0).why,
                 std::optional<QString>(u"Por qué: Tus specs hablan de iphone y notificaci: una app móvil."_s));
        QVERIFY(model.cards.at(1).chosen && !model.cards.at(1).why);
        QVERIFY(model.researchWarning);
        QCOMPARE(model.plan, std::nullopt);
        // A blank name leaves the folder without a last part. The sheet does not put in the
        // "producto" that projectSlug falls back to.
        QCOMPARE(p.sheet(ProjectStack::nextjs, u"  "_s).folder, u"~/Tavorn/"_s);

        // The recommendation's reason is given only for the recommended stack. For another one the
        // reason is that the person chose it.
        QCOMPARE(CreateProjectSheetModel::reason(p.f.state, ProjectStack::nextjs), u"Elegida por la persona."_s);
        QCOMPARE(CreateProjectSheetModel::reason(p.f.state, ProjectStack::expo),
                 u"Tus specs hablan de iphone y notificaci: una app móvil."_s);

        // The plan line speaks of the five-hour window only, so weekly use alone shows nothing,
        // even at 90 %.
        ClaudeUsage weekOnly;
        weekOnly.week = ClaudeUsage::Window{0.9, {}};
        p.f.state.ai().setClaudeUsage(weekOnly);
        QCOMPARE(p.sheet().plan, std::nullopt);
        ClaudeUsage usage;
        usage.fiveHour = ClaudeUsage::Window{0.424, {}};
        p.f.state.ai().setClaudeUsage(usage);
        QCOMPARE(p.sheet().plan, std::optional<QString>(u"42 % de las 5 h · esto gasta bastante"_s));
        // Zero use still has its line: what hides it is having no five-hour window, not a low
        // figure.
        usage.fiveHour->used = 0;
        p.f.state.ai().setClaudeUsage(usage);
        QCOMPARE(p.sheet().plan, std::optional<QString>(u"0 % de las 5 h · esto gasta bastante"_s));

        p.question(u"¿Pagarían?"_s, 1);
        QVERIFY(!p.sheet().researchWarning);
    }

    void decisionPageAndPrompt()
    {
        QCOMPARE(ProjectState::decisionTitle(u"Alfa"_s, ProjectStack::swiftui),
                 u"Tecnología de Alfa: App de Apple · SwiftUI"_s);
        QCOMPARE(ProjectState::decisionContent(u"Alfa"_s, ProjectStack::swiftui, u"Elegida por la persona."_s),
                 TAVORN_GOLDEN(u"decision-swiftui.md"_s));
        PathFixture p;
        const LocalPage registro = p.spec(3, u"Registro"_s, PageStatus::concept_);
        // Still in discovery, so the list below must jump from S-3 to S-5.
        p.spec(4, u"Idea «suelta»"_s, PageStatus::discovery);
        // The list puts titles between « and », so the same marks inside a title become ‹ and ›
        // and cannot be taken for its end.
        const LocalPage pagos = p.spec(5, u"Pagos «rápidos»"_s, PageStatus::build);
        QCOMPARE(ProjectState::mvpList({}), u"(aún no hay; usa product_summary)"_s);
        const QString mvp = ProjectState::mvpList(p.f.state.project().specs());
        QCOMPARE(mvp,
                 u"S-3 «Registro» (id %1), S-5 «Pagos ‹rápidos›» (id %2)"_s.arg(
                     registro.id.toString(QUuid::WithoutBraces), pagos.id.toString(QUuid::WithoutBraces)));
        QCOMPARE(ProjectState::createPrompt(u"Alfa"_s, ProjectStack::expo, u"S-3 «Registro» (id 1)"_s, u"alfa"_s),
                 TAVORN_GOLDEN(u"create-expo.txt"_s));
    }

    void slugs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("usable");
        QTest::newRow("words") << u"Mi App Genial"_s << u"mi-app-genial"_s << true;
        // With nothing left to keep, projectSlug falls back to a usable word, while the sheet
        // stops the same name with Blocker::noSlug.
        QTest::newRow("nothing to keep") << u"¡¿…?!"_s << u"producto"_s << true;
        QTest::newRow("accents folded") << u"Ñandú Café"_s << u"nandu-cafe"_s << true;
        // Accents fold to plain letters, but these characters have no such form: the slug keeps
        // them and isRepositorySlug refuses it.
        QTest::newRow("letters GitHub refuses") << u"应用"_s << u"应用"_s << false;
        // One character over the limit of 100. The slug is not cut short, so the length is refused
        // and not silently changed.
        QTest::newRow("too long") << QString(u'a').repeated(101) << QString(u'a').repeated(101) << false;
    }

    void slugs()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QFETCH(bool, usable);
        QCOMPARE(ProjectState::projectSlug(name), slug);
        QCOMPARE(ProjectState::isRepositorySlug(slug), usable);
    }

    // While another job holds the runner nothing is made: no folder, no page,
    // the other job still shown. A name GitHub would refuse says so and makes
    // nothing either.
    void refusedCreationsMakeNothing()
    {
        PathFixture p;
        p.signedIn();
        const QString projects = ProjectState::tavornProjectsFolder();
        // Removed first, so that finding no folder afterwards proves the creation did not make
        // one.
        QDir(projects).removeRecursively();
        const qsizetype pages = p.f.state.pages().size();
        p.f.state.ai().beginPMJob(u"Revisar S-1"_s);
        test::blockingWait(p.f.state.project().createProject(ProjectStack::expo, u"Mi App"_s, u"Porque sí."_s));
        QCOMPARE(p.f.state.ai().pmJob()->title, u"Revisar S-1"_s);
        QCOMPARE(p.f.state.pages().size(), pages);
        QVERIFY(!QFileInfo::exists(projects));

        // A second fixture is needed because the first one's runner is still held by the review
        // job.
        PathFixture q;
        q.signedIn();
        test::blockingWait(q.f.state.project().createProject(ProjectStack::expo, u"应用"_s, u"Porque sí."_s));
        const PMJob job = *q.f.state.ai().pmJob();
        QCOMPARE(job.title, u"Crear el proyecto"_s);
        // The refusal is shown as a creation job that has already ended with an error, so the
        // person sees why and the runner is free again.
        QVERIFY(!job.running);
        QCOMPARE(job.error,
                 std::optional<QString>(u"«应用» no sirve como nombre de repositorio de GitHub: usa letras "
                                        "sin acentos, números y guiones, hasta 100."_s));
        QVERIFY(!QFileInfo::exists(projects));
        QCOMPARE(q.f.state.ai().busyJob(), std::nullopt);
    }

    // A job that fails (here Claude Code is signed out) leaves the folder
    // with git on main and the decision page, but the product's code folder
    // stays as it was.
    void aFailedJobKeepsTheOldFolder()
    {
        PathFixture p;
        p.spec(3, u"Registro"_s, PageStatus::concept_);
        p.signedIn(false);
        const QString projects = ProjectState::tavornProjectsFolder();
        QDir(projects).removeRecursively();
        // The folder the name asks for already exists, so the creation must leave it alone and use
        // "mi-app-2".
        QDir().mkpath(projects + u"/mi-app"_s);
        p.f.state.pm().setRepoFolder(m_home.path(), p.product.id);
        test::blockingWait(p.f.state.project().createProject(ProjectStack::swiftui, u"Mi App"_s,
                                                             u"Elegida por la "
                                                             "persona."_s));
        const PMJob job = *p.f.state.ai().pmJob();
        QCOMPARE(job.title, u"Crear el proyecto"_s);
        QCOMPARE(job.error,
                 std::optional<QString>(u"Necesito Claude Code con tu sesión iniciada en este ordenador."_s));
        QCOMPARE(p.f.state.pm().repoFolder(p.product.id), std::optional<QString>(m_home.path()));
        const QString made = projects + u"/mi-app-2"_s;
        // QDir::Hidden is needed to see .git at all. Being the only entry, it shows that the job
        // failed before writing any project file.
        QCOMPARE(QDir(made).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{u".git"_s});
        // symbolic-ref reads the branch name even when there are no commits yet, which is the case
        // in this folder.
        QCOMPARE(test::GitRepositories::git(made, {u"symbolic-ref"_s, u"--short"_s, u"HEAD"_s}).trimmed(), u"main"_s);
        QList<PageSummary> decisions;
        for (const PageSummary &page : p.f.state.pages()) {
            if (page.kind == PageKind::decision)
                decisions.append(page);
        }
        QCOMPARE(decisions.size(), 1);
        QCOMPARE(decisions.first().status, PageStatus::accepted);
        // The page uses the product's name, "Mi App Genial", and not "Mi App", the name given for
        // the repository.
        QCOMPARE(decisions.first().title, u"Tecnología de Mi App Genial: App de Apple · SwiftUI"_s);
        QCOMPARE(decisions.first().position, 4.0); // after the spec at 3
        QVERIFY(!decisions.first().parentID);
        QCOMPARE(
            p.f.state.localPage(decisions.first().id)->content,
            ProjectState::decisionContent(u"Mi App Genial"_s, ProjectStack::swiftui, u"Elegida por la persona."_s));
    }

    void pictures_data() { test::appearanceRows(); }
    void pictures()
    {
        const test::PictureAppearance appearance;
        // These pages complete steps 1 to 3, which gives "paso 4 de 7", and "móvil" in the first
        // spec makes Expo the stack the sheet opens with.
        PathFixture p;
        p.spec(3, u"Registro"_s, PageStatus::concept_, u"Avisos en el móvil."_s);
        p.spec(4, u"Pagos"_s, PageStatus::design);
        p.question(u"¿Pagarían por ello?"_s, 3);
        p.signedIn();
        ClaudeUsage usage;
        usage.fiveHour = ClaudeUsage::Window{0.424, {}};
        p.f.state.ai().setClaudeUsage(usage);
        AIState &ai = p.f.state.ai();

        QWidget window;
        window.resize(1000, 700);
        // Declared after its parent window, so it is destroyed first and takes itself out of the
        // window's children. The other way round, the window would delete an object that lives on
        // the stack.
        NewProductPath card(p.f.state, p.product.id, &window);
        card.resize(960, card.sizeHint().height());
        window.show();
        QVERIFY(appearance.save(card, u"newproductpath"_s));
        QCOMPARE(child<QLabel>(card, u"pathCounter"_s)->text(), u"paso 4 de 7"_s);

        const quint64 job = *ai.beginPMJob(ProjectState::createJobTitle);
        ai.changePMJob(job, [](PMJob &shown) { shown.step = u"Ejecutando npx create-expo-app@latest"_s; });
        // The card follows the job through the event loop, so its widgets are waited for and not
        // checked at once. The picture is taken after that.
        QTRY_VERIFY(card.findChild<WrappedText *>(u"pathProgress"_s));
        QVERIFY(!child<StyledButton>(card, u"pathButton"_s)->isEnabled());
        QVERIFY(appearance.save(card, u"newproductpath-creating"_s));
        ai.changePMJob(job, [](PMJob &shown) { shown.running = false; });
        QTRY_VERIFY(child<StyledButton>(card, u"pathButton"_s)->isEnabled());

        child<StyledButton>(card, u"pathButton"_s)->click();
        QTRY_VERIFY(card.creating());
        auto *sheet = card.creating()->findChild<CreateProjectSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->stack(), ProjectStack::expo);
        QCOMPARE(child<QLineEdit>(*sheet, u"repositoryName"_s)->text(), u"mi-app-genial"_s);
        QVERIFY(appearance.save(*sheet, u"createproject"_s));

        // Hiding the card takes its sheet with it.
        child<StyledButton>(card, u"hidePath"_s)->click();
        // The card hides within the click itself, but its sheet closes later, so only the next
        // check has to wait.
        QVERIFY(!card.isVisible());
        QTRY_VERIFY(!card.creating());
    }
};

} // namespace tavorn

// The class with Q_OBJECT is in this .cpp, so the moc include after this line has to stay and
// match the file's name, or the test will not link.
TAVORN_TEST_MAIN(tavorn::NewProductPathTest)
#include "tst_newproductpath.moc"
