#pragma once

#include <QWidget>

namespace tavorn {

// The card of the screens before the main window: 420 wide, centred on the
// window's backdrop, optionally headed by the application's icon and name.
class CenteredCard final : public QWidget
{
    Q_OBJECT
public:
    CenteredCard(bool showsBrand, QWidget *content, QWidget *parent = nullptr);

    QWidget *card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_card;
};

} // namespace tavorn
