// step and the stack the product's texts ask for. All are read afresh from
// the state on every call.
#include "services/connections/ServiceLinks.h"
#include "start/ProjectState.h"

// The new-product path's rules: which steps are done, the line under each
#include "app/AppState.h"
#include "research/ResearchState.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <limits>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Matched against lower-cased text, so entries must be lower case. "notificaci" is a stem that
// covers both "notificación" and "notificaciones". The order matters too: recommendedStack() names
// the first hits in list order, not in the order the text has them.
const QStringList mobileWords{u"móvil"_s,  u"movil"_s,  u"iphone"_s,     u"android"_s, u"app store"_s,
                              u"cámara"_s, u"camara"_s, u"notificaci"_s, u"widget"_s};
const QStringList desktopWords{u"mac"_s, u"escritorio"_s, u"menú superior"_s, u"barra de menús"_s};

// How many MVP specs the step's line names.
constexpr qsizetype mvpShown = 4;

bool connectedToAny(const Product &product, const UserDefaults &defaults, std::initializer_list<Service> services)
{
    return std::any_of(services.begin(), services.end(),
                       [&](Service service) { return isServiceConnected(service, product, defaults); });
}

// Specs that have moved beyond the idea status, in the order given, so a sorted list stays sorted.
QList<PageSummary> pastIdeas(const QList<PageSummary> &specs)
{
    QList<PageSummary> found;
    std::copy_if(specs.cbegin(), specs.cend(), std::back_inserter(found),
                 [](const PageSummary &spec) { return !spec.status.isIdea(); });
    return found;
}

// Whether `text` holds `word`: the stems anywhere, "mac" only as a word of
// its own (or "macos"), so "macarrones" or "estómago" does not ask for a
// desktop app.
bool mentions(const QString &text, const QString &word)
{
    if (word != u"mac"_s)
        return text.contains(word);
    // The characters on both sides must be neither letters nor digits. "mac." and "mac-mini"
    // match; "macosx" fails with "os" taken, because "x" follows, and without it, because "o"
    // follows. Being static, the pattern is built once.
    static const QRegularExpression mac(u"(?<![\\p{L}\\p{N}])mac(os)?(?![\\p{L}\\p{N}])"_s,
                                        QRegularExpression::UseUnicodePropertiesOption);
    return mac.match(text).hasMatch();
}

QStringList hits(const QString &text, const QStringList &words)
{
    QStringList found;
    std::copy_if(words.cbegin(), words.cend(), std::back_inserter(found),
                 [&](const QString &word) { return mentions(text, word); });
    return found;
}

} // namespace

// Specs of the selected product, or an empty list when none is selected.
QList<PageSummary> ProjectState::specs() const
{
    const std::optional<QUuid> productID = m_state.selectedProductID();
    return productID ? specs(*productID) : QList<PageSummary>();
}

// Reads the given product's specs from the local store, whether or not it is the selected one, and
// sorts them by number, then position, then title. Without a store the list is empty.
QList<PageSummary> ProjectState::specs(const QUuid &productID) const
{
    QList<PageSummary> found;
    if (!m_state.store())
        return found;
    for (const LocalPage &page : m_state.store()->pages()) {
        if (page.productID == productID && page.kind == PageKind::spec)
            found.append(page.summary());
    }
    // A spec without a number is treated as having the largest int, so it sorts last: numbers 2,
    // none, 1 come out as 1, 2, none. Specs without numbers are then ordered by position.
    const auto number = [](const PageSummary &page) { return page.number.value_or(std::numeric_limits<int>::max()); };
    std::sort(found.begin(), found.end(), [&](const PageSummary &a, const PageSummary &b) {
        if (number(a) != number(b))
            return number(a) < number(b);
        if (a.position != b.position)
            return a.position < b.position;
        return a.title < b.title;
    });
    return found;
}

// Each step is judged on its own evidence, not on the steps before it, so "publish" can be done
// while "build" is not. The specs are those of the selected product while the repository and
// connections come from `product`, so callers should pass the selected one.
QSet<NewProductStep> ProjectState::newProductDone(const Product &product) const
{
    const QList<PageSummary> all = specs();
    const ResearchState &research = m_state.research();
    const QList<PageSummary> questions = research.researchQuestions();
    const auto hasStatus = [&](std::initializer_list<PageStatus> statuses) {
        return std::any_of(all.cbegin(), all.cend(), [&](const PageSummary &spec) {
            return std::find(statuses.begin(), statuses.end(), spec.status) != statuses.end();
        });
    };
    QSet<NewProductStep> done;
    if (!all.isEmpty())
        done.insert(NewProductStep::idea);
    // Having research questions is not enough; at least one needs a conversation or something
    // learned.
    if (std::any_of(questions.cbegin(), questions.cend(), [&](const PageSummary &question) {
            return !research.conversations(question.id).isEmpty() || !research.learned(question.id).isEmpty();
        }))
        done.insert(NewProductStep::research);
    // One spec past the idea status completes this step, while the idea step above needs only a
    // spec of whatever status.
    if (!pastIdeas(all).isEmpty())
        done.insert(NewProductStep::mvp);
    if (product.githubRepo || projectFolder())
        done.insert(NewProductStep::project);
    if (hasStatus({PageStatus::build, PageStatus::launched}))
        done.insert(NewProductStep::build);
    // A connection to one of these four services is enough; no release is checked.
    if (connectedToAny(product, m_state.defaults(),
                       {Service::vercel, Service::expo, Service::appstore, Service::googleplay}))
        done.insert(NewProductStep::publish);
    if (isServiceConnected(Service(Service::posthog), product, m_state.defaults()))
        done.insert(NewProductStep::measure);
    return done;
}

// The line under a step, built from the product's own data where there is some and otherwise a
// hint about what to do. Build, publish and measure have a fixed text whatever their progress.
QString ProjectState::newProductDetail(NewProductStep step, const Product &product) const
{
    switch (step) {
    case NewProductStep::idea: {
        // specs() is sorted, so the title shown is that of the lowest-numbered spec, whatever its
        // status.
        const QList<PageSummary> all = specs();
        return all.isEmpty() ? u"Cuéntale a Tavorn qué quieres hacer y para quién"_s
                             : u"«"_s + all.first().title + u"»"_s;
    }
    case NewProductStep::research: {
        const ResearchState &research = m_state.research();
        // Summed over all questions: two questions with one and two conversations give "Research ·
        // 3 conversaciones". A total of one has its own singular text.
        qsizetype conversations = 0;
        for (const PageSummary &question : research.researchQuestions())
            conversations += research.conversations(question.id).size();
        if (conversations == 1)
            return u"Research · 1 conversación"_s;
        return conversations > 0 ? u"Research · %1 conversaciones"_s.arg(conversations)
                                 : u"Habla con 5 personas antes de construir"_s;
    }
    case NewProductStep::mvp: {
        const QList<PageSummary> mvp = pastIdeas(specs());
        if (mvp.isEmpty())
            return u"Las specs de lo mínimo para probarlo con gente"_s;
        QStringList named;
        // QList::first(n) requires n to be no larger than the list, hence the min(). With six
        // specs the first four are named and the other two are left out without a mark; with two,
        // both are named.
        for (const PageSummary &spec : mvp.first(std::min(mvp.size(), mvpShown))) {
            const std::optional<QString> code = spec.code();
            named.append(code ? *code + u' ' + spec.title : spec.title);
        }
        return u"MVP: "_s + named.join(u", "_s);
    }
    case NewProductStep::project:
        return product.githubRepo ? u"Repositorio "_s + *product.githubRepo
                                  : u"Tavorn te propone la tecnología y monta la base del código"_s;
    case NewProductStep::build:
        return u"Cada spec del MVP con Claude Code, un PR por spec"_s;
    case NewProductStep::publish:
        return u"Conectar Vercel o Expo y lanzar la primera versión"_s;
    case NewProductStep::measure:
        return u"Con PostHog: ¿la gente vuelve?"_s;
    }
    // Reached only by a value outside the enum. With no default case in the switch, compilers can
    // warn when a new step is added without its text.
    return {};
}

// Picks a stack by looking for mobile and desktop words in the specs and research questions, and
// returns it with a sentence giving the reason. Mobile words outweigh desktop ones, and with
// neither, or no text at all, the answer is a web app.
StackRecommendation ProjectState::recommendedStack() const
{
    // Spec texts only (never their titles), then the questions' titles,
    // appended without a separator.
    QStringList contents;
    for (const PageSummary &spec : specs()) {
        // A spec whose page isn't held locally adds nothing to the text.
        if (const std::optional<LocalPage> page = m_state.localPage(spec.id))
            contents.append(page->content.toLower());
    }
    QStringList questions;
    for (const PageSummary &question : m_state.research().researchQuestions())
        questions.append(question.title.toLower());
    const QString text = contents.join(u' ') + questions.join(u' ');

    const QStringList mobile = hits(text, mobileWords);
    const QStringList desktop = hits(text, desktopWords);
    // Desktop wins only when no mobile word appears. A text with both "mac" and "iphone" skips
    // this branch and the next, and gets Expo with "iphone" as the reason.
    if (!desktop.isEmpty() && mobile.isEmpty())
        return {ProjectStack::swiftui,
                u"Tus specs hablan de "_s + desktop.first() + u": una app nativa encaja mejor."_s};
    if (mobile.isEmpty())
        return {ProjectStack::nextjs, u"Nada pide una app de tienda: una web se lanza antes y se cambia más rápido."_s};
    // Names two words at most, in the order of mobileWords: a text that says "widget" and later
    // "iphone" gives "iphone y widget".
    const QString named = mobile.size() >= 2 ? mobile.at(0) + u" y "_s + mobile.at(1) : mobile.first();
    return {ProjectStack::expo, u"Tus specs hablan de "_s + named + u": una app móvil."_s};
}

} // namespace tavorn
