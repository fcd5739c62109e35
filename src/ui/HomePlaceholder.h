#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tavorn {

class AppState;

// Stands in for the product home: the kind cards while the product has no
// pages, otherwise a title bar and what the home will show.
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
    // Whether the content shown was built for a product with pages.
    int m_builtFor = -1;
};

} // namespace tavorn
