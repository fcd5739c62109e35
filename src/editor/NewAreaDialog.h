#pragma once

#include <QDialog>

class QLineEdit;

namespace tavorn {

class StyledButton;

// Asks for the name of a new area for the open page. "Crear" with a blank
// name leaves the page without an area.
class NewAreaDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit NewAreaDialog(QWidget *parent = nullptr);

    QString name() const;
    QLineEdit *nameField() const { return m_name; }
    StyledButton *createButton() const { return m_create; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_name;
    StyledButton *m_create;
};

} // namespace tavorn
