#pragma once

#include "model/Product.h"
#include "platform/PostedCall.h"
#include "start/CreateProjectSheetModel.h"

#include <QWidget>

class QDialog;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tavorn {

class AppState;
class ElidedLabel;
class StyledButton;

// Where the maker confirms how a new product's code base is made: the stack
// (Tavorn's recommendation marked, with its reason), the repository's name,
// what the first version holds, the decision that records the choice and
// the Claude plan already used. "Crear el proyecto" starts the creation as
// the visible AI job and closes the sheet at once.
class CreateProjectSheet final : public QWidget
{
    Q_OBJECT
public:
    CreateProjectSheet(AppState &state, const Product &product, QWidget *parent = nullptr);

    // The sheet in a window-modal dialog over `window`, opened; the dialog
    // deletes itself once closed.
    static QDialog *present(QWidget *window, AppState &state, const Product &product);

    ProjectStack stack() const { return m_stack; }
    void choose(ProjectStack stack);
    const CreateProjectSheetModel &shown() const { return m_shown; }
    // What "Crear el proyecto" does: nothing while it is off.
    void create();

private:
    QWidget *header();
    QWidget *stackChoice();
    QWidget *stackCard(const CreateProjectSheetModel::Card &card);
    QWidget *whatIsMade();
    QWidget *footer();
    void refresh();

    AppState &m_state;
    Product m_product;
    ProjectStack m_stack;
    CreateProjectSheetModel m_shown;
    PostedCall m_redraw;

    QVBoxLayout *m_cards = nullptr;
    QLineEdit *m_name = nullptr;
    ElidedLabel *m_folder = nullptr;
    QWidget *m_planLine = nullptr;
    ElidedLabel *m_plan = nullptr;
    QWidget *m_warning = nullptr;
    StyledButton *m_create = nullptr;
    QLabel *m_footerNote = nullptr;
};

} // namespace tavorn
