#pragma once

#include "home/ProductHomeModel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QVBoxLayout;

namespace tavorn {

class AppState;
class PostedCall;
class StyledButton;

// The home of a product with pages: the top bar "Resumen" with the
// documenting button and the new-page menu, over a column with the hero,
// "Desde la última vez", the product manager's card, the start path or
// guide and the six cards of "El producto". Showing it begins the
// product's visit.
class HomeWithPages final : public QWidget
{
    Q_OBJECT
public:
    HomeWithPages(AppState &state, const Product &product, QWidget *parent = nullptr);
    ~HomeWithPages() override;

    const ProductHomeModel &shown() const { return m_shown; }
    StyledButton *documentButton() const { return m_document; }
    StyledButton *newPageButton() const { return m_newPage; }
    // The entries of the new-page menu as it would open now.
    QMenu *buildNewPageMenu();
    bool writingOverview() const { return m_writingOverview; }
    // How "Documentar el código" asks for a folder when none is linked.
    using FolderChooser = std::function<std::optional<QString>(const std::optional<QString> &start)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // Draws the home anew from the state.
    void refresh();

private:
    QWidget *topBar();
    // Redraws the texts that say how long ago, when they have changed.
    void refreshTimes();
    void fillHero();
    void fillSince();
    void fillCards();
    QWidget *cardWidget(const HomeCardModel &card, QWidget *parent);
    QWidget *rowWidget(const HomeRowModel &row, QWidget *parent);
    void document();
    void writeOverview();

    AppState &m_state;
    Product m_product;
    ProductHomeModel m_shown;
    std::unique_ptr<PostedCall> m_redraw;
    StyledButton *m_document = nullptr;
    StyledButton *m_newPage = nullptr;
    QVBoxLayout *m_hero = nullptr;
    QVBoxLayout *m_since = nullptr;
    QVBoxLayout *m_cards = nullptr;
    bool m_writingOverview = false;
    FolderChooser m_chooseFolder;
};

// The home screen: nothing without a selected product, the empty product's
// home while it has no pages, else the home with pages.
class ProductHome final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductHome(AppState &state, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

private:
    void rebuild();

    AppState &m_state;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    // The product and whether it had pages when the content was built.
    std::optional<QUuid> m_builtForProduct;
    bool m_builtWithPages = false;
    QString m_builtWithName; // a rename in the product's settings shows at once
};

} // namespace tavorn
