#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tavorn {

class AppState;

// The monthly cap in dollars: a number in the user's locale ("12,5"), stored
// as soon as it is committed; a text that is no number is refused with a
// message and stores nothing.
class MonthlyCapField final : public QWidget
{
    Q_OBJECT
public:
    explicit MonthlyCapField(AppState &state, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void commit();

    AppState &m_state;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace tavorn
