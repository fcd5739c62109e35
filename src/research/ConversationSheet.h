#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QUuid>

#include <optional>

class QLineEdit;

namespace tavorn {

class AppState;
class StyledButton;

// The notes field of the conversation sheet: typed, pasted, or the text of
// one dropped file, cleaned of a transcript's cue lines.
class ConversationNotesField final : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ConversationNotesField(QWidget *parent = nullptr);

    bool isDropping() const { return m_dropping; }
    // Reads a dropped file: a regular file of at most 10 MB, as UTF-8 with
    // replacement characters; nothing when it cannot be read or is not text
    // (the notes then stay as they were).
    static std::optional<QString> readDropped(const QString &path);
    static bool looksBinary(const QByteArray &data);
    static constexpr qint64 maxDroppedBytes = 10 * 1024 * 1024;

Q_SIGNALS:
    void droppingChanged(bool dropping);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setDropping(bool dropping);

    bool m_dropping = false;
};

// The sheet that records one conversation of a research question: a new one
// (who it was with, and what they said) or the notes of a planned one.
// Saving with notes starts Tavorn's reading when Claude Code is signed in.
class ConversationSheet final : public QDialog
{
    Q_OBJECT
public:
    ConversationSheet(AppState &state, const QUuid &questionID, const std::optional<QUuid> &conversationID,
                      QWidget *parent = nullptr);

    // A transcript's text without its "WEBVTT" header, cue timings and cue
    // numbers; every other line stays as it was.
    static QString clean(const QString &text);

    void save(bool read);
    ConversationNotesField *notesField() const { return m_notes; }

private:
    void refresh();

    AppState &m_state;
    QUuid m_questionID;
    std::optional<QUuid> m_conversationID;
    QLineEdit *m_who = nullptr;
    ConversationNotesField *m_notes = nullptr;
    StyledButton *m_noteOnly = nullptr;
    StyledButton *m_save = nullptr;
};

} // namespace tavorn
