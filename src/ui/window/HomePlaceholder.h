#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tavorn {

class AppState;

// Stands in for the product home: the kind cards while the product has no
// pages, otherwise a title bar over the product manager's card, the start
// guide and what the home will show.
class HomePlaceholder final : public QWidget
{
    Q_OBJECT
public:
    HomePlaceholder(AppState &state, QWidget *parent = nullptr);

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
