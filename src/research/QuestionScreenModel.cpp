/*
 * Turns the stored pages, the current job and the Claude status into plain values for the screen
 * of one question. of() finds the question page, reads its sections and stage, then walks its
 * conversations once to build the rows. noteFor() picks the one suggestion to show from the same
 * conversations. Nothing is cached or changed here, so each call reflects the state at that
 * moment.
 */
#include "research/QuestionScreenModel.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "platform/AppLocale.h"
#include "research/ResearchHomeModel.h"
#include "research/ResearchState.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// How many read conversations it takes before the note offers to sum up. The last text in
// noteFor() spells out this 3 literally, so the two must change together.
constexpr int enoughToLearn = 3;

bool claudeReady(const AppState &state)
{
    const auto &status = state.ai().claudeStatus();
    return status && status->loggedIn;
}

// True for any running job, whichever page it works on.
bool jobRunning(const AppState &state)
{
    const auto &job = state.ai().pmJob();
    return job && job->running;
}

using Note = QuestionScreenModel::Note;

Note makeNote(const QString &text, Note::Action action = Note::Action::none, const QString &button = {},
              const QString &toolTip = {}, bool accent = false, std::optional<QUuid> conversationID = std::nullopt)
{
    Note note;
    note.text = text;
    note.action = action;
    note.button = button;
    note.toolTip = toolTip;
    note.accent = accent;
    note.conversationID = conversationID;
    return note;
}

// The checks run in order of priority and the first that applies wins, so moving one changes which
// suggestion is shown.
std::optional<Note> noteFor(const AppState &state, QuestionStage stage, const QList<PageSummary> &conversations)
{
    // No suggestion while a job runs, so the note offers no second one to start.
    if (jobRunning(state))
        return std::nullopt;
    if (!claudeReady(state)) {
        return makeNote(u"Conecta tu Claude y te preparo las preguntas, leo cada conversación y te digo qué has "
                        "aprendido."_s);
    }
    // Comes before the unread count: an answered question offers to go over everything again, even
    // with unread conversations.
    if (stage == QuestionStage::answered) {
        return makeNote(u"Respondida. Si hablas con más personas, vuelvo a sacar lo aprendido."_s, Note::Action::learn,
                        u"Repasar"_s, u"Vuelve a cruzar todas las conversaciones"_s);
    }
    const ResearchState &research = state.research();
    QList<PageSummary> unread;
    int read = 0;
    // Planned conversations fall into neither group, so they do not count as progress.
    for (const PageSummary &talk : conversations) {
        const ConversationState talkState = research.conversationState(talk.id);
        if (talkState == ConversationState::unread)
            unread.append(talk);
        else if (talkState == ConversationState::read)
            ++read;
    }
    const int goal = ResearchState::conversationsGoal;
    // Unread notes come before learning, so the summary is not offered while some conversation is
    // still unread.
    if (!unread.isEmpty()) {
        const QString count = unread.size() == 1 ? u"una conversación"_s : u"%1 conversaciones"_s.arg(unread.size());
        // The count covers all unread conversations, but the button reads the first one and
        // carries its id. Once that is read, the next takes its place.
        return makeNote(u"Hay %1 sin leer."_s.arg(count), Note::Action::read,
                        u"Leer "_s + ResearchState::conversationParts(unread.first()).code,
                        u"Tavorn la lee y apunta lo que importa"_s, false, unread.first().id);
    }
    if (read >= enoughToLearn) {
        // With a goal of 5, for example, 3 or 4 read conversations give the text that offers to
        // wait, and 5 or more give the second one.
        const QString text = read < goal
            ? u"Con %1 ya se puede ver si algo se repite. Puedo resumirlo ahora o esperar a %2."_s.arg(read).arg(goal)
            : u"Ya tienes %1 conversaciones: te digo qué has aprendido y qué cambia en el producto."_s.arg(read);
        return makeNote(text, Note::Action::learn, u"Qué hemos aprendido"_s,
                        u"Tavorn cruza las conversaciones, marca lo que creías y propone el cambio en el producto"_s,
                        true);
    }
    if (conversations.isEmpty())
        return makeNote(
            u"Busca a la primera persona. Lleva «Ver las preguntas» delante y pega las notas el mismo día."_s);
    // Reached with fewer than three read and none unread. Two read and one planned gives "Llevas
    // 2"; planned ones alone give 0.
    return makeNote(u"Llevas %1. Con %2 se ven patrones; con 3 ya te adelanto algo."_s.arg(read).arg(goal));
}

} // namespace

QString QuestionScreenModel::subtitleOf(const QString &decides, const QString &people)
{
    QStringList parts;
    // A section that opens with "Qué decisión" is treated as if no decision were written. Line
    // breaks become spaces so that the subtitle stays in one run of text.
    if (!decides.isEmpty() && !decides.startsWith(u"Qué decisión"_s))
        parts.append(u"Lo que decide: "_s + QString(decides).replace(u'\n', u' '));
    // Empty lines are skipped, so the first entry is used even if the section starts with a blank
    // line.
    const QStringList lines = people.split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        parts.append(u"Habla con: "_s + lines.first());
    if (parts.isEmpty())
        return u"Tavorn prepara con quién hablar y qué preguntar."_s;
    return parts.join(u" · "_s);
}

// Counts down to the goal and handles the Spanish plural. With a goal of 5, three conversations
// give "Faltan 2", four give "Falta 1", and from five on the label stops counting.
QString QuestionScreenModel::addLabelFor(qsizetype conversations)
{
    const qsizetype missing = ResearchState::conversationsGoal - conversations;
    if (missing < 1)
        return u"Añadir otra conversación"_s;
    return u"Falta%1 %2 · ¿con quién has hablado o has quedado?"_s.arg(missing == 1 ? QString() : u"n"_s).arg(missing);
}

QString QuestionScreenModel::detail(const PageSummary &conversation, ConversationState state,
                                    const std::optional<QString> &quote)
{
    // Converted to local time before taking the date: an edit at 23:30 UTC belongs to the next day
    // for someone at UTC+2.
    const QString date = AppLocale::qt().toString(conversation.editedAt.toLocalTime().date(), u"d MMM"_s);
    switch (state) {
    case ConversationState::planned:
        return u"Por hablar · apuntada el "_s + date;
    case ConversationState::unread:
        return date + u" · notas pegadas"_s;
    case ConversationState::read:
        // A read conversation without a quote shows just its date.
        return quote ? date + u" · "_s + *quote : date;
    }
    return date;
}

QuestionScreenModel QuestionScreenModel::of(const AppState &state, const QUuid &questionID)
{
    QuestionScreenModel model;
    std::optional<PageSummary> question;
    for (const PageSummary &page : state.pages()) {
        if (page.id == questionID) {
            question = page;
            break;
        }
    }
    // The model keeps its defaults, with missing still true, which tells the screen that there is
    // no such question.
    if (!question)
        return model;
    const ResearchState &research = state.research();
    model.missing = false;
    model.title = ResearchState::questionText(*question);
    model.subtitle
        = subtitleOf(state.section(u"Lo que decide"_s, questionID), state.section(u"Con quién hablar"_s, questionID));
    model.stage = research.stage(questionID);
    model.showsJob = showsJobRow(state);
    model.beliefs = research.beliefs(questionID);
    if (model.beliefs.isEmpty()) {
        model.beliefsEmpty = jobRunning(state)
            ? u"Tavorn lo está preparando…"_s
            : u"Aún no hay nada apuntado. Ábrela con «Ver las preguntas» y escribe lo que crees ahora."_s;
    }
    const QList<PageSummary> conversations = research.conversations(questionID);
    // Found before the loop because the label applies to the beliefs as a whole, not to a single
    // row.
    const bool anyRead = std::ranges::any_of(conversations, [&](const PageSummary &talk) {
        return research.conversationState(talk.id) == ConversationState::read;
    });
    model.unmarkedLabel = anyRead ? u"por marcar"_s : u"aún nadie"_s;
    const auto &job = state.ai().pmJob();
    for (const PageSummary &talk : conversations) {
        const ConversationState talkState = research.conversationState(talk.id);
        // Counts conversations that have notes, read or not, so this can be higher than the number
        // noteFor() calls read.
        if (research.hasNotes(talk.id))
            ++model.talked;
        const ResearchState::ConversationParts parts = ResearchState::conversationParts(talk);
        Row row;
        row.id = talk.id;
        row.code = parts.code;
        row.who = parts.who;
        // The quote is looked up for read conversations alone; detail() ignores it in the other
        // states.
        row.detail = detail(talk, talkState,
                            talkState == ConversationState::read ? research.firstQuote(talk.id) : std::nullopt);
        // Any running job disables reading on all rows, not just on the row it works on.
        row.readEnabled = !jobRunning(state);
        // The job is recognised by its title and its page, so this text must match the title the
        // reading job carries, or the row would never show as being read.
        const bool beingRead = job && job->running && job->title == u"Leer la conversación"_s && job->pageID == talk.id;
        switch (talkState) {
        case ConversationState::planned:
            row.control = Row::Control::pasteNotes;
            break;
        case ConversationState::read:
            row.control = Row::Control::readPill;
            break;
        case ConversationState::unread:
            // Being read wins over the rest. Otherwise an unread row gets a button when Claude is
            // signed in and a plain pill when it is not, since nothing could be started.
            row.control = beingRead  ? Row::Control::beingRead
                : claudeReady(state) ? Row::Control::readButton
                                     : Row::Control::unreadPill;
            break;
        }
        model.rows.append(row);
    }
    // Needs model.stage, which is set above.
    model.note = noteFor(state, model.stage, conversations);
    if (model.stage == QuestionStage::answered)
        model.learned = research.learned(questionID);
    // Takes the number of all conversations, planned ones included, unlike the counts in the note.
    model.addLabel = addLabelFor(conversations.size());
    return model;
}

} // namespace tavorn
