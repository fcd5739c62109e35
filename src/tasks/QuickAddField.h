#pragma once

#include <QString>
#include <QWidget>

namespace tavorn {

class GrowingTextField;
class StyledButton;

// The quick field at the foot of a board column: a "+ label" button that
// opens, in its place, a rounded box to write a title in, with "Añadir"
// (enabled while the text is not blank) and "Cancelar". Return files the
// title, Escape closes the box.
class QuickAddField final : public QWidget
{
    Q_OBJECT
public:
    struct Texts
    {
        // Names the parts for tests: "add<noun>", "<noun>Editor" (lower
        // case first), "new<noun>Title", "save<noun>" and "cancel<noun>".
        QString noun;
        QString label;
        QString toolTip;
        QString accessibleName;
        QString placeholder;
        QString saveToolTip;
        QString cancelToolTip;
    };

    explicit QuickAddField(const Texts &texts, QWidget *parent = nullptr);

    bool isAdding() const { return m_adding; }
    // Open: the box shows, focused; closed: the button shows, the text gone.
    void setAdding(bool adding);
    // Takes the typed title, leaves the box open, empty and focused, and
    // emits it.
    void save();

    StyledButton *button() const { return m_button; }
    GrowingTextField *field() const { return m_field; }
    StyledButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void submitted(const QString &title);

private:
    QWidget *makeEditor(const Texts &texts);

    bool m_adding = false;
    StyledButton *m_button = nullptr;
    QWidget *m_editor = nullptr;
    GrowingTextField *m_field = nullptr;
    StyledButton *m_save = nullptr;
};

} // namespace tavorn
