#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace tavorn {

class AppState;
class AppStoreKeyFormModel;
class Spinner;
class StyledButton;
class WarningLine;

// The App Store Connect key in place of a token: a link to the page where
// keys are made, the .p8 file, its Key ID and the Issuer ID, and
// "Conectar". It draws its model and forwards input to it.
class AppStoreKeyForm final : public QWidget
{
    Q_OBJECT
public:
    // Asks the person for a file; nothing when they cancel.
    using FileChooser = std::function<std::optional<QString>(QWidget *parent)>;

    explicit AppStoreKeyForm(AppState &state, QWidget *parent = nullptr);

    AppStoreKeyFormModel &model() const { return *m_model; }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    void chooseFile();
    void connectKey();

private:
    void redraw();

    AppState &m_state;
    AppStoreKeyFormModel *m_model;
    FileChooser m_chooseFile;
    StyledButton *m_file = nullptr;
    QLineEdit *m_keyID = nullptr;
    QLineEdit *m_issuerID = nullptr;
    StyledButton *m_connect = nullptr;
    Spinner *m_spinner = nullptr;
    WarningLine *m_error = nullptr;
};

} // namespace tavorn
