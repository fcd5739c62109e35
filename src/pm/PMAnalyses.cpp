// The analyses: one job each on Claude Code, whose closing summary names the
// main page it wrote as "[[G-4]]" and is kept as a report of the product.
#include "pm/PMState.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "platform/Clock.h"
#include "platform/LongDate.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Matches one capital letter, a hyphen and digits between double brackets, and captures the code
// without them: "[[G-4]]" gives "G-4", while "[[g-4]]" and "[[AB-4]]" don't match. The expression
// is built once, on first use.
const QRegularExpression &codeMarker()
{
    static const QRegularExpression marker(u"\\[\\[([A-Z]-[0-9]+)\\]\\]"_s);
    return marker;
}

} // namespace

// Joins the lines with single newlines; the two empty strings set the task off with a blank line
// on each side. The last line asks for the marker that reportCode reads, so the wording and
// codeMarker must change together.
QString PMState::analysisPrompt(const QString &productName, const QString &productionContext,
                                const QString &openInsights, const QString &task)
{
    const QStringList lines{
        u"Eres Tavorn, el PM senior del producto «"_s + productName
            + u"». Trabajas sin nadie al lado: no preguntes, decide tú."_s,
        u"Antes de escribir lee documentation_guide y mira product_summary y list_pages. Nada genérico: nombra "
        "páginas (S-7), versiones y archivos concretos, y enlaza las páginas con su código."_s,
        u"Contexto de producción que ve la app: "_s + productionContext + u"."_s,
        u"Avisos ya abiertos (no los repitas): "_s + openInsights + u"."_s,
        QString(),
        task,
        QString(),
        u"Si encuentras algo que la persona debería hacer ya, añádelo con set_insights (como mucho 2)."_s,
        u"Termina con un resumen de dos o tres líneas de lo que has encontrado (lo más importante primero) y, en la "
        "última línea, solo el código de la página principal que has escrito o comentado entre dobles corchetes, "
        "como [[G-4]]."_s,
    };
    return lines.join(u'\n');
}

// Gives the code of the first marker, or nothing when the summary has none.
std::optional<QString> PMState::reportCode(const QString &summary)
{
    const QRegularExpressionMatch match = codeMarker().match(summary);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Removes each marker, then trims what is left around the text: "Faltan criterios.\n[[G-4]]"
// becomes "Faltan criterios.".
QString PMState::reportSummary(const QString &summary)
{
    QString clean = summary;
    clean.remove(codeMarker());
    return Text::trimWhitespace(clean);
}

// Filters the whole store by product, so it also works for one that isn't selected. Without a
// store the list is empty.
QList<PageSummary> PMState::pagesOf(const QUuid &productID) const
{
    QList<PageSummary> pages;
    if (const LocalStore *store = m_state.store()) {
        for (const LocalPage &page : store->pages()) {
            if (page.productID == productID)
                pages.append(page.summary());
        }
    }
    return pages;
}

void PMState::addReport(const QUuid &productID, const PMReport &report)
{
    // The list shown is the one of the product whose reports were loaded
    // last; another product's is read from and written to its own key only.
    const bool shown = m_reportsProduct == productID;
    QList<PMReport> reports;
    if (shown) {
        reports = pmReports();
    } else {
        // With no stored text, or text that can't be read as a list, the new report starts a list
        // of its own.
        const auto stored = m_state.defaults().string(reportsKey(productID));
        if (stored)
            reports = PMReport::listFromData(stored->toUtf8()).value_or(QList<PMReport>());
    }
    reports.prepend(report);
    // Newest first, so the cut drops the oldest: a list already at maxReports loses its last
    // entry.
    reports = reports.mid(0, maxReports);
    if (shown) {
        setPmReports(reports);
        saveReports(productID);
    } else {
        m_state.defaults().setValue(reportsKey(productID), QString::fromUtf8(PMReport::listToData(reports)));
    }
}

// Takes the product before the job starts and uses it to the end, so the report goes to that
// product even if the selection changes meanwhile.
QCoro::Task<void> PMState::runAnalysis(PMAnalysis analysis)
{
    const auto product = m_state.selectedProduct();
    if (!product)
        co_return;
    const QString date = LongDate::format(m_state.clock().now().toLocalTime().date());
    const QString prompt = analysisPrompt(product->name, productionContext(*product), openInsightsList(product->id),
                                          analysis.task(date));
    // This object can be destroyed while the coroutine waits for the job; the pointer then becomes
    // null.
    QPointer<PMState> self(this);
    const PMRun run = co_await m_state.ai().runPMJob(analysis.title(), prompt, repoFolder(product->id), true, false);
    // The pointer is tested before any member is used. A failed run leaves no report.
    if (!self || !run.success)
        co_return;

    QString summary;
    // Used here to read: the callback copies the summary out. It stays empty if the job has none.
    m_state.ai().changePMJob(run.generation, [&](PMJob &job) { summary = job.summary.value_or(QString()); });
    const auto code = reportCode(summary);
    const QString clean = reportSummary(summary);
    // The code names a page of the product the analysis ran for, selected
    // still or not.
    std::optional<QUuid> pageID;
    // With no code, or one that matches no page, the page ID stays empty and the report is still
    // added.
    if (code) {
        for (const PageSummary &page : pagesOf(product->id)) {
            if (page.code() == code) {
                pageID = page.id;
                break;
            }
        }
    }
    // Uses the run's generation again, so the page and the text without its marker go to the job
    // the summary came from.
    m_state.ai().changePMJob(run.generation, [&](PMJob &job) {
        job.pageID = pageID;
        job.summary = clean;
    });
    addReport(product->id, PMReport{QUuid::createUuid(), analysis.rawValue(), m_state.clock().now(), clean, pageID});
}

} // namespace tavorn
