#pragma once

#include "model/Product.h"

#include <QScrollArea>

class QVBoxLayout;

namespace tavorn {

class AppState;

// The home of a product without pages: its name, the first choice of how
// to start until the maker declines it ("pm.withoutPM.<PRODUCT>"), and the
// cards that write a first page directly.
class EmptyProductHome final : public QScrollArea
{
    Q_OBJECT
public:
    EmptyProductHome(AppState &state, const Product &product, QWidget *parent = nullptr);

    bool withoutPM() const;
    // Declines the first choice for this product, for good.
    void skipChoice();

private:
    AppState &m_state;
    Product m_product;
    QWidget *m_choice = nullptr;
};

} // namespace tavorn
