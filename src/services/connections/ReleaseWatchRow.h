#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

namespace tavorn {

class AppState;
class Spinner;
class StyledButton;
class WrappedText;

// Under a linked repository: what the last release check of the product
// did (its error, else its note, else what the watch does), and
// "Buscar ahora", which runs a forced check.
class ReleaseWatchRow final : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QString text;
        bool isError = false;
        bool checking = false;

        static Look of(const AppState &state, const QUuid &productID);
    };

    ReleaseWatchRow(AppState &state, QUuid productID, QWidget *parent = nullptr);

private:
    void redraw();

    AppState &m_state;
    QUuid m_productID;
    WrappedText *m_text;
    Spinner *m_spinner;
    StyledButton *m_check;
};

} // namespace tavorn
