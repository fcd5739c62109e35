/*
 * Records one conversation of a research question, either as a new page or as notes for a
 * conversation that already exists. Typed text or a dropped file lands in the notes field, whose
 * textChanged signal drives refresh(), and refresh() decides which buttons are enabled. save()
 * relies on those enabled states as its validation, writes through ResearchState, closes the sheet
 * and then starts the reading if Claude is signed in. A dropped file passes through readDropped()
 * and then clean() before it replaces the field's text.
 */
#include "research/ConversationSheet.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "model/PageSections.h"
#include "platform/DetachedTask.h"
#include "platform/Text.h"
#include "research/ResearchBox.h"
#include "research/ResearchState.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A status that has not arrived yet counts as signed out.
bool claudeSignedIn(const AppState &state)
{
    const auto &status = state.ai().claudeStatus();
    return status && status->loggedIn;
}

// An optional sign and ASCII digits whose value fits 64 bits: a cue number.
bool isWholeNumber(const QString &text)
{
    // Built once, because clean() runs this test on the lines of a whole transcript. The class
    // [0-9] keeps digits of other scripts out, and the + means an empty line never matches.
    static const QRegularExpression digits(u"^[+-]?[0-9]+$"_s);
    if (!digits.match(text).hasMatch())
        return false;
    // The pattern sets no limit on length, so the conversion decides: "128" is a cue number, while
    // a run of 25 digits overflows and stays in the notes as text.
    bool fits = false;
    text.toLongLong(&fits);
    return fits;
}

} // namespace

ConversationNotesField::ConversationNotesField(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(u"notesField"_s);
    setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(204);
    setPlaceholderText(u"Pega tus notas o la transcripción, o arrastra aquí el archivo (.txt, .md, .vtt)"_s);
    setAccessibleName(u"Lo que te dijo"_s);
    followTheme(this, [this] {
        setFont(Theme::font(13));
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, Theme::color(Theme::window));
        setPalette(palette);
    });
}

bool ConversationNotesField::looksBinary(const QByteArray &data)
{
    // Text never holds a NUL byte; an image, a PDF or a recording does, or
    // decodes mostly into replacement characters.
    if (data.contains('\0'))
        return true;
    // Bytes that are not valid UTF-8 turn into replacement characters here, which the next line
    // counts.
    const QString text = QString::fromUtf8(data);
    // Binary means strictly more than a quarter of the characters: in 100 characters, 25
    // replacements give 100 > 100 and pass as text, 26 give 104 and do not. The empty test makes
    // an empty file count as text.
    return !text.isEmpty() && text.count(QChar::ReplacementCharacter) * 4 > text.size();
}

std::optional<QString> ConversationNotesField::readDropped(const QString &path)
{
    const QFileInfo info(path);
    // Checked before opening, so a folder or an oversized file is turned down without reading any
    // of it.
    if (!info.isFile() || info.size() > maxDroppedBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than the limit so that a file that has grown since the size check is
    // rejected by the next test instead of being cut off silently.
    const QByteArray data = file.read(maxDroppedBytes + 1);
    if (data.size() > maxDroppedBytes || looksBinary(data))
        return std::nullopt;
    return QString::fromUtf8(data);
}

void ConversationNotesField::setDropping(bool dropping)
{
    // Repeated drag events in the same state emit nothing, so listeners hear about real changes
    // alone.
    if (m_dropping == dropping)
        return;
    m_dropping = dropping;
    Q_EMIT droppingChanged(dropping);
}

void ConversationNotesField::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        setDropping(true);
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void ConversationNotesField::dragMoveEvent(QDragMoveEvent *event)
{
    // Moves need the same answer as the enter event. Handing a URL drag to the base class here
    // would let the text editor decide whether the drop is allowed.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void ConversationNotesField::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropping(false);
    QPlainTextEdit::dragLeaveEvent(event);
}

void ConversationNotesField::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls()) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    // A drop ends the drag without a leave event, so the flag has to be cleared here, and before
    // the early return below, or the highlight would stay on.
    setDropping(false);
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    // One file is taken, the first; a link that is not a local file leaves the notes untouched.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    // Replaces whatever the field held. When readDropped() returns nothing, the existing notes
    // remain.
    if (const auto text = readDropped(urls.first().toLocalFile()))
        setPlainText(ConversationSheet::clean(*text));
}

QString ConversationSheet::clean(const QString &text)
{
    QStringList kept;
    for (QString line : text.split(u'\n')) {
        // Files with Windows line endings leave a carriage return after the split on line feeds;
        // it is dropped so that kept lines end uniformly.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString test = PageSections::trimInline(line);
        // Tested on the trimmed copy, while the untrimmed line is what gets kept. The lines
        // "WEBVTT", "1", "00:01.000 --> 00:03.000", "Hola" come out as "Hola". Blank lines are
        // kept.
        if (test == u"WEBVTT"_s || test.contains(u"-->"_s) || (!test.isEmpty() && isWholeNumber(test)))
            continue;
        kept.append(line);
    }
    return kept.join(u'\n');
}

// Without a conversationID the sheet also builds the person field and the note-only button; with
// one, m_who and m_noteOnly stay null, and the other methods must allow for that.
ConversationSheet::ConversationSheet(AppState &state, const QUuid &questionID,
                                     const std::optional<QUuid> &conversationID, QWidget *parent)
    : QDialog(parent), m_state(state), m_questionID(questionID), m_conversationID(conversationID)
{
    setObjectName(u"conversationSheet"_s);
    const bool isNew = !conversationID;
    const QString title = isNew ? u"Una conversación"_s : u"Pegar las notas"_s;
    setWindowTitle(title);
    presentAsSheet(this);
    setFixedWidth(560);
    auto *column = Box::column(this, 14, {24, 24, 24, 24});
    auto *heading = themedLabel(title, 18, QFont::DemiBold, Theme::textStrong, this);
    heading->setObjectName(u"conversationSheetTitle"_s);
    column->addWidget(heading);

    if (isNew) {
        auto *who = new QVBoxLayout;
        who->setSpacing(6);
        who->addWidget(themedLabel(u"¿Con quién?"_s, 12, QFont::DemiBold, Theme::textMuted, this));
        m_who = new QLineEdit(this);
        m_who->setObjectName(u"whoField"_s);
        m_who->setAccessibleName(u"¿Con quién?"_s);
        m_who->setPlaceholderText(u"Diseñadora freelance, usa la app hace 3 semanas"_s);
        who->addWidget(m_who);
        who->addWidget(themedLabel(u"Describe a la persona, sin su nombre ni contacto."_s, 12, QFont::Normal,
                                   Theme::textFaint, this));
        column->addLayout(who);
        connect(m_who, &QLineEdit::textChanged, this, &ConversationSheet::refresh);
    }

    auto *notes = new QVBoxLayout;
    notes->setSpacing(6);
    notes->addWidget(themedLabel(u"Lo que te dijo"_s, 12, QFont::DemiBold, Theme::textMuted, this));
    auto *frame = new ResearchBox(ResearchBox::Look().radius(8).fill(Theme::window), this);
    // With this attribute set, a widget and its children get no mouse events, so it is switched
    // off for the notes field inside to be clickable.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *framed = Box::column(frame, Box::styleSpacing, {8, 8, 8, 8});
    m_notes = new ConversationNotesField(frame);
    framed->addWidget(m_notes);
    notes->addWidget(frame);
    connect(m_notes, &ConversationNotesField::droppingChanged, frame, [frame](bool dropping) {
        frame->setLook(
            ResearchBox::Look().radius(8).fill(Theme::window).outline(dropping ? Theme::primary : Theme::border));
    });
    column->addLayout(notes);
    connect(m_notes, &QPlainTextEdit::textChanged, this, &ConversationSheet::refresh);

    auto *buttons = new QHBoxLayout;
    if (isNew) {
        m_noteOnly = new StyledButton(QuietButtonStyle(false), u"Solo apuntarla"_s, this);
        m_noteOnly->setObjectName(u"noteOnly"_s);
        m_noteOnly->setToolTip(u"Apunta con quién has quedado; pegas las notas después"_s);
        connect(m_noteOnly, &StyledButton::clicked, this, [this] { save(false); });
        buttons->addWidget(m_noteOnly);
    }
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"Cancelar"_s, this);
    cancel->setObjectName(u"cancelConversation"_s);
    cancel->setToolTip(u"No guardar"_s);
    // Otherwise Return in the dialog could trigger Cancel as an auto-default button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_save = new StyledButton(AccentButtonStyle(), QString(), this);
    m_save->setObjectName(u"saveConversation"_s);
    m_save->setToolTip(u"Guarda la conversación; Tavorn apunta las frases que importan y qué dice de lo que creías"_s);
    connect(m_save, &StyledButton::clicked, this, [this] { save(true); });
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // Return bypasses the button, so it relies on the check at the top of save(): with empty notes
    // it does nothing.
    if (m_who)
        connect(m_who, &QLineEdit::returnPressed, this, [this] { save(true); });
    // Signing in or out while the sheet is open changes the label of the save button.
    connect(&state.ai(), &AIState::claudeStatusChanged, this, &ConversationSheet::refresh);
    // Sets the first enabled states and the save label, which was created empty. It must come
    // after m_notes and m_save exist, since refresh() uses both unchecked.
    refresh();
}

void ConversationSheet::refresh()
{
    // m_noteOnly and m_who are created under the same condition, so this one test covers both
    // pointers.
    if (m_noteOnly)
        m_noteOnly->setEnabled(!Text::trimBlanks(m_who->text()).isEmpty());
    m_save->setEnabled(!Text::trimWhitespace(m_notes->toPlainText()).isEmpty());
    m_save->setText(claudeSignedIn(m_state) ? u"Guardar y que Tavorn la lea"_s : u"Guardar"_s);
}

void ConversationSheet::save(bool read)
{
    // Each mode is guarded by its own button: notes are required for read, a person for note-only.
    // On a sheet for an existing conversation, save(false) returns here.
    if (read ? !m_save->isEnabled() : !(m_noteOnly && m_noteOnly->isEnabled()))
        return;
    // What is needed after accept() is held in locals, so the end of the method reads no member of
    // the sheet.
    AppState &state = m_state;
    ResearchState &research = state.research();
    const QString notes = m_notes->toPlainText();
    std::optional<QUuid> conversation = m_conversationID;
    if (!conversation) {
        conversation = research.createConversation(m_questionID, m_who->text(), read ? notes : QString());
        // Nothing was written: the sheet stays open with what was typed.
        if (!conversation)
            return;
    } else {
        research.setNotes(notes, *conversation);
    }
    accept();
    // Comes after the notes are stored, and is tied to the app state rather than to the sheet,
    // which is closed by now.
    if (read && claudeSignedIn(state))
        startDetached(&state, research.readConversation(*conversation), logFailure(u"leer la conversación"_s));
}

} // namespace tavorn
