#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tavorn {

class AppState;
class Spinner;
class StyledButton;

// The new-product form, for now with its blank start only: a name and
// "Crear". Creating selects the new product, which makes the phase ready.
class ProductForm final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductForm(AppState &state, std::function<void()> onDone = {}, QWidget *parent = nullptr);

    // The slug a product is created under: the name's slug cut to 30
    // characters and a random tail of 6 hexadecimal digits.
    static QString provisionalSlug(const QString &name);

private:
    QString trimmedName() const;
    void refresh();
    QCoro::Task<void> create();

    AppState &m_state;
    std::function<void()> m_onDone;
    bool m_saving = false;
    std::optional<QString> m_error;

    QLineEdit *m_name;
    StyledButton *m_create;
    QLabel *m_errorLabel;
    QWidget *m_savingRow;
};

} // namespace tavorn
