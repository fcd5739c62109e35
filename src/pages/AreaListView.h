#pragma once

#include "model/PageKind.h"
#include "pages/PageListScreen.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

#include <optional>

class QMenu;

namespace tavorn {

class StyledButton;
struct AreaListModel;

// The pages of one area, or of no area, grouped by kind, with kind filter
// chips, a menu of new pages for the area and the renaming of the area.
class AreaListView final : public PageListScreen
{
    Q_OBJECT
public:
    // No area lists the pages without one.
    AreaListView(AppState &state, std::optional<QString> area, QWidget *parent = nullptr);

    const std::optional<QString> &area() const { return m_area; }
    const std::optional<PageKind> &filter() const { return m_filter; }
    void setFilter(const std::optional<PageKind> &filter);

    // The chips, in order, while the chip row is shown.
    QList<StyledButton *> chips() const;
    // The "Nueva página" menu as it stands.
    QMenu *newPageMenu() const { return m_menu; }

    // The rename dialog: opened with the current name, confirmed or left.
    void startRenaming();
    QDialog *renameDialog() const { return m_renameDialog; }
    QLineEdit *renameField() const { return m_renameField; }
    void confirmRename();

protected:
    void rebuild() override;

private:
    QWidget *headerActions();
    QWidget *chipRow(const AreaListModel &model);
    void fillMenu();

    std::optional<QString> m_area;
    std::optional<PageKind> m_filter;
    QMenu *m_menu;
    QList<QPointer<StyledButton>> m_chips;
    QPointer<QDialog> m_renameDialog;
    QPointer<QLineEdit> m_renameField;
};

} // namespace tavorn
