#pragma once

#include "model/Product.h"
#include "ui/product/PendingLogo.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

#include <optional>

class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;
class ProductLogoField;

// The rules of the product settings sheet, without widgets.
namespace ProductSettings {

// The host of the product's public documentation: "<slug>.<domain>".
inline const QString docsDomain = u"tavorn.app"_s;
QString docsAddress(const Product &product);
// The edited name trimmed of white space and line breaks.
QString trimmedName(const QString &name);
// "Guardar": a name of 1 to 80 characters once trimmed, nothing running, and
// something changed (the trimmed name, the emoji exactly, or the logo).
bool canSave(const Product &product, const QString &name, const QString &icon, const PendingLogo &newLogo, bool saving);
// "Usar la inicial en vez del emoji": an emoji and no logo shown.
bool showsUseInitial(const Product &product, const QString &icon, const PendingLogo &newLogo);
QString deleteTitle(const Product &product);
QString deleteButtonLabel(int pageCount);
// The pages of the product among every product's pages.
int pageCount(const AppState &state, const QUuid &productID);

} // namespace ProductSettings

// Edits one product: its name, its logo, the removal of its emoji, and the
// deletion of the product with its pages. Nothing is written until
// "Guardar", which writes the name and emoji first, then the logo, and
// closes once every needed write succeeded; a failure stays in the sheet.
class ProductSettingsSheet final : public QDialog
{
    Q_OBJECT
public:
    ProductSettingsSheet(AppState &state, const Product &product, QWidget *parent = nullptr);
    ~ProductSettingsSheet() override;

    const Product &product() const { return m_product; }
    QString name() const;
    QString icon() const { return m_icon; }
    const PendingLogo &newLogo() const;
    bool isSaving() const { return m_saving; }
    std::optional<QString> error() const { return m_error; }

    QLineEdit *nameField() const { return m_nameField; }
    ProductLogoField *logoField() const { return m_logoField; }
    QPushButton *useInitialButton() const { return m_useInitial; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_errorLabel; }
    // While the delete confirmation is shown.
    QMessageBox *deleteConfirmation() const;

    void save();
    void askToDelete();
    void deleteProduct();

Q_SIGNALS:
    // A save or a delete ended, well or not.
    void workEnded();

private:
    QCoro::Task<void> runSave(QString name, QString icon, PendingLogo newLogo);
    QCoro::Task<void> runDelete();
    void begin();
    void fail(const std::exception &error);
    void succeed();
    void refresh();

    AppState &m_state;
    Product m_product;
    QString m_icon;
    bool m_saving = false;
    std::optional<QString> m_error;
    QLineEdit *m_nameField;
    ProductLogoField *m_logoField;
    QPushButton *m_useInitial;
    QLabel *m_errorLabel;
    QPushButton *m_delete;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QProgressBar *m_spinner;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace tavorn
