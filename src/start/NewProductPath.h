#pragma once

#include "platform/PostedCall.h"
#include "start/NewProductPathModel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QDialog;
class QHBoxLayout;

namespace tavorn {

class AppState;

// The product home's card "De la idea al producto": the seven steps of a
// product started from an idea, Tavorn's note on the current one with the
// button that leads to it (for the project step, the create-project sheet)
// and the progress of a project being created. It takes no room while its
// model says so; the maker can hide it for good.
class NewProductPath final : public QWidget
{
    Q_OBJECT
public:
    NewProductPath(AppState &state, const QUuid &productID, QWidget *parent = nullptr);

    const NewProductPathModel &shown() const { return m_shown; }
    // The create-project sheet while it is open.
    QDialog *creating() const;
    void hideForGood();

private:
    void refresh();
    QWidget *stepList();
    QWidget *stepRow(const NewProductPathModel::Row &row, QWidget *parent);
    QWidget *noteBox();
    void runButton();

    AppState &m_state;
    QUuid m_productID;
    NewProductPathModel m_shown;
    QWidget *m_content = nullptr;
    QHBoxLayout *m_layout;
    QPointer<QDialog> m_sheet;
    PostedCall m_redraw;
};

} // namespace tavorn
