#pragma once

#include "ui/style/Popover.h"
#include "ui/style/StyledButton.h"

#include <QPointer>
#include <QWidget>

#include <optional>

#include <QLineEdit>

namespace tavorn {

class AppState;
class SectionPlusButton;

// The area's name as typed, trimmed of spaces and tabs and cut to its first
// 60 characters; nothing when no name is left.
std::optional<QString> newAreaName(const QString &typed);

// The "+" of the sidebar's "Áreas" title: a small form that names a new area
// and makes it exist by creating a blank spec in it.
class NewAreaButton final : public QWidget
{
    Q_OBJECT
public:
    explicit NewAreaButton(AppState &state, QWidget *parent = nullptr);
    ~NewAreaButton() override;

    SectionPlusButton *plusButton() const { return m_plus; }
    bool isOpen() const;
    // Opens the form with an empty name.
    void open();
    void close();
    // While open.
    QLineEdit *nameField() const { return m_name; }
    StyledButton *createButton() const { return m_create; }
    void create();

private:
    AppState &m_state;
    SectionPlusButton *m_plus;
    QPointer<Popover> m_popover;
    QPointer<QLineEdit> m_name;
    QPointer<StyledButton> m_create;
};

} // namespace tavorn
