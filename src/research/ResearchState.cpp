/*
 * Reads research out of page titles and Markdown sections, and writes new pages in the same form.
 * The title prefixes and section headings link the two sides: what a writer puts into a page is
 * what the readers search for, so changing one of these texts cuts off the pages already stored. A
 * question is a root page in the research area, and its conversations point to it through
 * parentID. Stages and states are worked out from the page text on each call, while the create
 * methods put the page in the store and then schedule a sync.
 */
#include "research/ResearchState.h"

#include "app/AppState.h"
#include "model/LocalPage.h"
#include "model/PageSections.h"
#include "platform/AppLocale.h"
#include "platform/Text.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tavorn {

const QString ResearchState::questionPrefix = u"Pregunta · "_s;
const QString ResearchState::conversationPrefix = u"Conversación · "_s;
const QString ResearchState::readHeading = u"## Lo que ha leído Tavorn"_s;

namespace {

constexpr qsizetype questionLength = 180;
constexpr qsizetype whoLength = 80;
const QString learnedHeading = u"Qué hemos aprendido"_s;
const QString beliefsHeading = u"Lo que creías al empezar"_s;
const QString notesHeading = u"Notas"_s;

// By number (pages without one last), then by title in code-point order.
void sortResearch(QList<PageSummary> &pages)
{
    // A page without a number counts as the largest int, which puts it behind the numbered ones.
    // Pages equal in number and title keep their incoming order, because the sort is stable.
    auto number = [](const PageSummary &page) { return page.number.value_or(std::numeric_limits<int>::max()); };
    std::stable_sort(pages.begin(), pages.end(), [&](const PageSummary &a, const PageSummary &b) {
        if (number(a) != number(b))
            return number(a) < number(b);
        // Normalising makes an accented letter compare the same whether it is stored as one
        // character or as a letter plus a combining accent.
        return a.title.normalized(QString::NormalizationForm_C) < b.title.normalized(QString::NormalizationForm_C);
    });
}

// One past the highest position: 3 and 7 give 8, and an empty list gives 1. The first page
// replaces the starting 0, so negative positions count too: -5 and -2 give -1.
double nextPosition(const QList<PageSummary> &pages)
{
    double highest = 0;
    bool any = false;
    for (const PageSummary &page : pages) {
        highest = any ? std::max(highest, page.position) : page.position;
        any = true;
    }
    return any ? highest + 1 : 1;
}

} // namespace

ResearchState::ResearchState(AppState &state) : QObject(&state), m_state(state)
{ }

// A page that is not held locally reads as empty text, so the readers built on this treat it like
// a blank page.
QString ResearchState::content(const QUuid &pageID) const
{
    const auto page = m_state.localPage(pageID);
    return page ? page->content : QString();
}

QList<PageSummary> ResearchState::researchQuestions() const
{
    QList<PageSummary> questions;
    for (const PageSummary &page : m_state.pages()) {
        if (page.area == AppState::researchArea && !page.parentID && page.title.startsWith(questionPrefix))
            questions.append(page);
    }
    sortResearch(questions);
    return questions;
}

QList<PageSummary> ResearchState::conversations(const QUuid &questionID) const
{
    return conversationsAmong(m_state.pages(), questionID);
}

QList<PageSummary> ResearchState::conversationsAmong(const QList<PageSummary> &pages, const QUuid &questionID)
{
    QList<PageSummary> found;
    for (const PageSummary &page : pages) {
        if (page.parentID == questionID && page.title.startsWith(conversationPrefix))
            found.append(page);
    }
    sortResearch(found);
    return found;
}

// Cuts by the prefix's length without checking for it, so pass only pages that researchQuestions()
// would accept.
QString ResearchState::questionText(const PageSummary &question)
{
    return question.title.mid(questionPrefix.size());
}

QStringList ResearchState::learned(const QUuid &questionID) const
{
    return PageSections::bullets(content(questionID), learnedHeading);
}

QList<Belief> ResearchState::beliefs(const QUuid &questionID) const
{
    QList<Belief> beliefs;
    for (const QString &line : PageSections::bullets(content(questionID), beliefsHeading))
        beliefs.append(Belief::fromLine(line));
    return beliefs;
}

// Learned bullets decide first, so a question counts as answered even if none of its conversations
// has notes. Otherwise one conversation with notes is enough for talking.
QuestionStage ResearchState::stage(const QUuid &questionID) const
{
    if (!learned(questionID).isEmpty())
        return QuestionStage::answered;
    const QList<PageSummary> talks = conversations(questionID);
    if (std::ranges::any_of(talks, [&](const PageSummary &talk) { return hasNotes(talk.id); }))
        return QuestionStage::talking;
    return QuestionStage::preparing;
}

bool ResearchState::hasNotes(const QUuid &conversationID) const
{
    return !PageSections::section(content(conversationID), notesHeading).isEmpty();
}

ConversationState ResearchState::conversationState(const QUuid &conversationID) const
{
    // The reading is checked before the notes, so a page holding this heading counts as read even
    // when its notes section is empty.
    if (content(conversationID).contains(readHeading))
        return ConversationState::read;
    return hasNotes(conversationID) ? ConversationState::unread : ConversationState::planned;
}

ResearchState::ConversationParts ResearchState::conversationParts(const PageSummary &conversation)
{
    const QString rest = conversation.title.mid(conversationPrefix.size());
    if (rest.isEmpty())
        return {};
    // "Conversación · P2 · camarera · turno de noche" gives the code "P2" and the person "camarera
    // · turno de noche": only the first separator divides, and the later ones are joined back.
    // Without a separator the whole rest is the code and the person stays empty.
    QStringList pieces = rest.split(u" · "_s);
    const QString code = pieces.takeFirst();
    return {code, pieces.join(u" · "_s)};
}

std::optional<QString> ResearchState::firstQuote(const QString &text)
{
    // The length counts the characters between the marks. The class also matches line breaks, so a
    // quotation may run over several lines.
    static const QRegularExpression guillemets(u"«[^»]{6,140}»"_s);
    static const QRegularExpression straight(u"\"[^\"]{6,140}\""_s);
    for (const QRegularExpression *expression : {&guillemets, &straight}) {
        const QRegularExpressionMatch match = expression->match(text);
        if (match.hasMatch())
            return match.captured();
    }
    return std::nullopt;
}

std::optional<QString> ResearchState::firstQuote(const QUuid &conversationID) const
{
    const QString page = content(conversationID);
    const QString phrases = PageSections::section(page, u"Frases que importan"_s);
    // The whole page is searched only when the phrases section is empty. A section with text but
    // no fitting quotation gives nothing.
    return firstQuote(phrases.isEmpty() ? page : phrases);
}

QList<PageSummary> ResearchState::specsWithoutEvidence() const
{
    QStringList parts;
    for (const PageSummary &question : researchQuestions())
        parts.append(content(question.id) + question.title);
    // One joined text of every question's content and title, so each spec needs a single search.
    const QString searched = parts.join(u' ');
    QList<PageSummary> specs;
    for (const PageSummary &page : m_state.pages()) {
        const QString code = page.code().value_or(QString());
        if (page.kind == PageKind::spec && page.status.isIdea() && !code.isEmpty() && !searched.contains(code))
            specs.append(page);
    }
    sortResearch(specs);
    return specs;
}

// The headings for beliefs and lessons must stay equal to beliefsHeading and learnedHeading, or
// beliefs() and learned() find nothing in new questions. Both sections start without bullets.
QString ResearchState::questionTemplate(const QString &decides)
{
    const QString decision = decides.isEmpty() ? u"Qué decisión del producto depende de la respuesta."_s : decides;
    return u"## Lo que decide\n\n"_s + decision
        + u"\n\n## Con quién hablar\n\n## Lo que creías al empezar\n\n## Preguntas para la conversación\n\n"
          "## Qué hemos aprendido\n"_s;
}

// Returns nothing, and stores nothing, without a store, a selected product or a question that has
// more than white space.
std::optional<QUuid> ResearchState::createQuestion(const QString &question, const QString &decides)
{
    LocalStore *store = m_state.store();
    const auto product = m_state.selectedProduct();
    if (!store || !product)
        return std::nullopt;
    const QString trimmed = Text::trimWhitespace(question);
    if (trimmed.isEmpty())
        return std::nullopt;
    // The position is taken over all root pages, not just the questions, so the new one gets a
    // higher position than each of them.
    QList<PageSummary> roots;
    for (const PageSummary &page : m_state.pages()) {
        if (!page.parentID)
            roots.append(page);
    }
    const QUuid id = QUuid::createUuid();
    LocalPage page = LocalPage::newIn(product->id, std::nullopt, PageKind::doc, nextPosition(roots), std::nullopt, id,
                                      m_state.clock().now());
    // The limit of 180 covers the question alone; the prefix comes on top.
    page.title = questionPrefix + Text::leftGraphemes(trimmed, questionLength);
    page.area = AppState::researchArea;
    page.content = questionTemplate(Text::trimWhitespace(decides));
    store->put(page);
    m_state.scheduleSync();
    return id;
}

std::optional<QUuid> ResearchState::createConversation(const QUuid &questionID, const QString &who,
                                                       const QString &notes)
{
    LocalStore *store = m_state.store();
    const auto product = m_state.selectedProduct();
    if (!store || !product)
        return std::nullopt;
    const QList<PageSummary> existing = conversations(questionID);
    // Two existing conversations make the new one P3.
    const QString label = u"P"_s + QString::number(existing.size() + 1);
    const QString person = Text::trimWhitespace(who);
    const QString trimmedNotes = Text::trimWhitespace(notes);
    const QUuid id = QUuid::createUuid();
    // One moment serves both the page and its date section. The date is taken in local time, since
    // around midnight the UTC day can differ.
    const QDateTime now = m_state.clock().now();
    LocalPage page
        = LocalPage::newIn(product->id, questionID, PageKind::doc, nextPosition(existing), std::nullopt, id, now);
    // Only the title shortens the person's description; the page text below keeps it whole.
    page.title = conversationPrefix + label + u" · "_s
        + (person.isEmpty() ? u"sin perfil"_s : Text::leftGraphemes(person, whoLength));
    page.area = AppState::researchArea;
    // Notas has to stay the last section, because withNotes() replaces everything from that
    // heading to the end of the page.
    page.content = u"## Quién\n\n"_s + (person.isEmpty() ? u"Perfil, sin nombre real ni contacto."_s : person)
        + u"\n\n## Fecha\n\n"_s + AppLocale::qt().toString(now.toLocalTime().date(), u"d 'de' MMMM 'de' yyyy"_s)
        + u"\n\n## Notas\n\n"_s + trimmedNotes + u"\n"_s;
    store->put(page);
    m_state.scheduleSync();
    return id;
}

// Removes the reading, then puts the new notes in place of the old or at the end. "## Quién", a
// blank line, "X", a blank line, "## Notas" and old notes keep the four lines before the heading
// and get a fresh section after them.
QString ResearchState::withNotes(const QString &content, const QString &notes)
{
    QStringList lines = content.split(u'\n');
    // Tavorn's reading goes: new notes are to be read again.
    const QString readName = readHeading.mid(3);
    // After a removal start stays where it is: the following lines have moved up to it, and the
    // first may open another reading section.
    for (qsizetype start = 0; start < lines.size();) {
        if (!PageSections::names(lines[start], readName)) {
            ++start;
            continue;
        }
        qsizetype end = start + 1;
        while (end < lines.size() && !PageSections::isHeading(lines[end]))
            ++end;
        lines.remove(start, end - start);
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();

    const QString section = u"## Notas\n\n"_s + notes + u"\n"_s;
    const auto heading
        = std::ranges::find_if(lines, [](const QString &line) { return PageSections::names(line, notesHeading); });
    // A page without a notes heading keeps all its remaining lines and gets the section appended.
    if (heading == lines.end())
        return lines.join(u'\n') + u"\n"_s + section;
    // The notes run to the end of the page: headings pasted with earlier
    // notes are theirs and go with them.
    const qsizetype start = heading - lines.begin();
    const QString before = lines.mid(0, start).join(u'\n');
    // With the heading on the first line nothing stands before it, so no blank line is put in
    // front.
    return (start > 0 ? before + u"\n"_s : QString()) + section;
}

void ResearchState::setNotes(const QString &notes, const QUuid &pageID)
{
    const auto page = m_state.localPage(pageID);
    if (!page)
        return;
    m_state.saveLocal(pageID, std::nullopt, withNotes(page->content, Text::trimWhitespace(notes)));
    m_state.noteRemoteChange(pageID);
}

} // namespace tavorn
