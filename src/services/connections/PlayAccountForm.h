#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace tavorn {

class AppState;
class PlayAccountFormModel;
class Spinner;
class StyledButton;
class WarningLine;

// The Google Play service account in place of a token: the three setup
// steps with links to their consoles, and the button that picks the JSON
// key file. It draws its model and forwards input to it.
class PlayAccountForm final : public QWidget
{
    Q_OBJECT
public:
    // Asks the person for a file; nothing when they cancel.
    using FileChooser = std::function<std::optional<QString>(QWidget *parent)>;

    explicit PlayAccountForm(AppState &state, QWidget *parent = nullptr);

    PlayAccountFormModel &model() const { return *m_model; }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    void chooseFile();

private:
    QWidget *line(int number, const QString &text, const QString &link, const QUrl &url);
    void redraw();

    AppState &m_state;
    PlayAccountFormModel *m_model;
    FileChooser m_chooseFile;
    StyledButton *m_file = nullptr;
    Spinner *m_spinner = nullptr;
    WarningLine *m_error = nullptr;
};

} // namespace tavorn
