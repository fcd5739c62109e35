#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace tavorn {

class AppState;

// The workshop's left pane: a requested change with its way out when
// Claude Code finds it too big, or the spec's lines, read-only, with
// "Abrir" to edit it.
class WorkshopSpecPane final : public QWidget
{
    Q_OBJECT
public:
    // What the pane shows, decided from the state.
    struct Content
    {
        enum class Kind { empty, change, spec };
        Kind kind = Kind::empty;
        QString title;
        QString code;
        // The spec's Markdown.
        QString text;
        bool tooBig = false;

        static Content of(AppState &state, const QUuid &specID);
        // "Tarjeta <code> del tablero. …"
        QString changeSentence() const;

        friend bool operator==(const Content &, const Content &) = default;
    };

    WorkshopSpecPane(AppState &state, const QUuid &specID, QWidget *parent = nullptr);

    void refresh();

Q_SIGNALS:
    // "Pasarlo a idea" would lose unsaved work: the person is asked first.
    void ideaNeedsConfirmation();

private:
    void build(const Content &content);
    QWidget *changePane(const Content &content);
    QWidget *specPane(const Content &content);
    void toIdea();

    AppState &m_state;
    const QUuid m_specID;
    Content m_content;
    bool m_built = false;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_shown = nullptr;
};

} // namespace tavorn
