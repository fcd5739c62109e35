#pragma once

#include <QWidget>

namespace tavorn {

class AppState;
class GrowingTextField;
class StyledButton;

// "Pedir un cambio": the person writes a small change to the product's
// code; it becomes a card built at once ("Hacerlo ahora") or left in the
// board's concept column ("Añadir al backlog", Ctrl+Return). It draws
// RequestChangeModel.
class RequestChangeSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit RequestChangeSheet(AppState &state, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // Closes the sheet and files the request, when the buttons allow it.
    void submit(bool now);

private:
    void refresh();

    AppState &m_state;
    GrowingTextField *m_field = nullptr;
    StyledButton *m_doNow = nullptr;
    StyledButton *m_backlog = nullptr;
};

} // namespace tavorn
