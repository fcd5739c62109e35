#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tavorn {

class AppState;
class ProductFormModel;
class StyledButton;

// The new-product form: two cards (a product with code, an idea), a link
// that documents a folder, and the blank start with its name field. On the
// first-run screen it has no "Cancelar"; in the new-product sheet `onDone`
// closes the sheet after a creation and on "Cancelar".
class ProductForm final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductForm(AppState &state, std::function<void()> onDone = {}, QWidget *parent = nullptr);

    ProductFormModel &model() const { return *m_model; }
    // How the folder is asked for; tests answer without a window.
    using FolderChooser = std::function<std::optional<QString>(const std::optional<QString> &start)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void submitBlank();
    void chooseFolder();

    AppState &m_state;
    ProductFormModel *m_model;
    FolderChooser m_chooseFolder;
    bool m_statusAsked = false;

    StyledButton *m_productCard;
    StyledButton *m_ideaCard;
    StyledButton *m_folderLink;
    StyledButton *m_blankLink;
    QWidget *m_blankRow;
    QLineEdit *m_name;
    StyledButton *m_create;
    QLabel *m_errorLabel;
    QWidget *m_savingRow;
};

} // namespace tavorn
