#pragma once

#include "ui/window/SidebarModel.h"

#include <QWidget>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tavorn {

class AppState;
class IconRail;
class ProductSwitcher;
class SidebarFooter;

// The left column of the main window: the update button, the product row,
// the screens, the areas with their pages and the versions, the design and
// production blocks and the footer; or, as the icon rail, the same
// navigation in icons. The rows are derived from AppState after each change
// of the page list, the products, the selection or the screen, and the
// widgets are rebuilt only when the rows differ from those shown; the
// sidebar keeps only which rows the user opened by hand.
class Sidebar final : public QWidget
{
    Q_OBJECT
public:
    enum class Face { full, rail };

    explicit Sidebar(AppState &state, QWidget *parent = nullptr);
    ~Sidebar() override;

    Face face() const { return m_face; }
    void setFace(Face face);

    // What the face shown needs, not the larger of the two.
    QSize minimumSizeHint() const override;

    const SidebarExpansion &expansion() const { return m_expansion; }
    // Brings the rows up to date now, rebuilding them when they changed
    // (they follow the state on their own, a moment after each change).
    void refresh();

    ProductSwitcher *switcher() const { return m_switcher; }
    IconRail *rail() const { return m_rail; }
    SidebarFooter *footer() const { return m_footer; }
    QWidget *list() const { return m_list; }

Q_SIGNALS:
    // The product switcher's "Nuevo producto".
    void newProductRequested();

private:
    void scheduleRefresh();
    QWidget *buildList();
    void addScreenEntries(QVBoxLayout *column, QWidget *parent);
    void addAreas(QVBoxLayout *column, QWidget *parent);
    void addVersions(QVBoxLayout *column, QWidget *parent);
    QWidget *areaRow(const SidebarModel::AreaRow &row, QWidget *parent);
    QWidget *pageRow(const SidebarModel::PageRow &page, QWidget *parent);
    QWidget *versionRow(const SidebarModel::VersionRow &version, QWidget *parent);
    QWidget *sectionTitle(const QString &title, QWidget *trailing, QWidget *parent);

    AppState &m_state;
    Face m_face = Face::full;
    SidebarExpansion m_expansion;
    bool m_refreshPending = false;
    // The theme changed since the rows were built.
    bool m_restyled = false;
    SidebarModel::Rows m_rows;
    QStackedLayout *m_faces;
    QWidget *m_full;
    ProductSwitcher *m_switcher;
    QScrollArea *m_scroll;
    // What scrolls: the rebuilt list first, then, kept down by a stretch,
    // the design and production blocks.
    QVBoxLayout *m_scrolled;
    QWidget *m_list = nullptr;
    SidebarFooter *m_footer;
    IconRail *m_rail;
};

} // namespace tavorn
