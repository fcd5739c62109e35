#pragma once

#include "model/Product.h"
#include "start/ProductStart.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tavorn {

class AppState;

// The flows of the new-product form: one creation at a time under the name
// its start gives, then what follows it. `onDone` (closing the sheet) runs
// before the product is set going; as it may delete the form, what follows
// it uses only copied values.
class ProductFormModel final : public QObject
{
    Q_OBJECT
public:
    using Then = std::function<void(const Product &)>;

    ProductFormModel(AppState &state, std::function<void()> onDone, QObject *parent = nullptr);

    bool saving() const { return m_saving; }
    const std::optional<QString> &error() const { return m_error; }
    // The blank start shows its name field once chosen, for good.
    bool blank() const { return m_blank; }
    void chooseBlank();
    QString name() const { return m_name; }
    void setName(const QString &name);
    // The typed name without spaces and tabs at either end.
    QString trimmedName() const;
    bool canCreateBlank() const { return !m_saving && !trimmedName().isEmpty(); }

    // Creates the product of `start` and selects it, then hands it to `then`
    // when given and to AppState::begin otherwise. Dropped while a creation
    // runs, and for a blank start without a name. Never throws: a failure
    // becomes error().
    QCoro::Task<void> create(ProductStart start, Then then = {});
    // Creates a product from the folder: named after the folder once it
    // exists, and documented from it.
    QCoro::Task<void> createFromFolder(QString folder);

    // The name of a product made from `folder`: its last path component.
    static QString folderName(const QString &folder);

Q_SIGNALS:
    void changed();

private:
    AppState &m_state;
    std::function<void()> m_onDone;
    bool m_saving = false;
    bool m_blank = false;
    QString m_name;
    std::optional<QString> m_error;
};

} // namespace tavorn
