/*
 * Sets up the widget with one centred label showing the application's name and keeps the state by
 * reference.
 */
#include "ui/MainView.h"

#include "app/AppState.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavorn {

MainView::MainView(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Tavorn"), this), 0, Qt::AlignCenter);
}

MainView::~MainView() = default;

} // namespace tavorn
