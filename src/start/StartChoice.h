#pragma once

#include "model/Product.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tavorn {

class AppState;
class PMJobRow;
class Spinner;
class StyledButton;
class WrappedText;

// The first choice on the home of a product without pages: document it from
// its code (the linked repository or a folder), talk an idea through, or
// write alone (the close button, `onSkip`). Every AI choice needs Claude
// Code signed in: otherwise the choice waits while the engine sheet gets it
// ready, and runs once it is.
class StartChoice final : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void()>;
    StartChoice(AppState &state, const Product &product, Action onSkip = {}, QWidget *parent = nullptr);

    // How the folder is asked for; tests answer without a window.
    using FolderChooser = std::function<std::optional<QString>(const std::optional<QString> &start)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    // The engine sheet while it is shown.
    QDialog *engineSheet() const { return m_sheet; }
    bool hasPending() const { return bool(m_pending); }

    // The three AI choices, as their buttons run them.
    void documentFromCode();
    void interview();
    void chooseFolder();

private:
    void runNeedingEngine(Action action);
    void askForEngine();
    void refresh();
    QWidget *connectBlock();
    QWidget *choiceCard();

    AppState &m_state;
    Product m_product;
    Action m_onSkip;
    FolderChooser m_chooseFolder;
    Action m_pending;
    QPointer<QDialog> m_sheet;

    QVBoxLayout *m_column;
    QWidget *m_connectBlock = nullptr;
    WrappedText *m_connectLine = nullptr;
    Spinner *m_spinner = nullptr;
    StyledButton *m_connect = nullptr;
    StyledButton *m_document = nullptr;
    StyledButton *m_idea = nullptr;
    PMJobRow *m_jobRow = nullptr;
    QWidget *m_engineLine = nullptr;
};

} // namespace tavorn
