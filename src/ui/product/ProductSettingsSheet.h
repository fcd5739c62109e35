#pragma once

#include "ui/product/ProductSettingsModel.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace tavorn {

class AppState;
class ProductLogoField;

// Edits one product: its name, its logo, the removal of its emoji, and the
// deletion of the product with its pages. It draws its ProductSettingsModel,
// forwards the edits to it and closes once a save or the deletion succeeded;
// a failure stays in the sheet.
class ProductSettingsSheet final : public QDialog
{
    Q_OBJECT
public:
    ProductSettingsSheet(AppState &state, const Product &product, QWidget *parent = nullptr);
    ~ProductSettingsSheet() override;

    const ProductSettingsModel &model() const { return *m_model; }
    const Product &product() const { return m_model->product(); }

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

protected:
    bool event(QEvent *event) override;

private:
    void refresh();
    // Starts one of the model's flows; nobody awaits it.
    void run(QCoro::Task<void> flow);

    ProductSettingsModel *m_model;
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
