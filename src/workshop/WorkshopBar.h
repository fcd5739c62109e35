#pragma once

#include <QWidget>

class QHBoxLayout;

namespace tavorn {

// The workshop screen's bar: what is being worked on on the left and the
// actions on the right, on one row 46 pixels high. When the window is too
// narrow for both, the actions go onto a second row under it, so neither
// the buttons nor the usage figure are squeezed.
class WorkshopBar final : public QWidget
{
    Q_OBJECT
public:
    explicit WorkshopBar(QWidget *parent = nullptr);

    // The rows to fill: the code, title, badge and branch; the usage and
    // the buttons.
    QHBoxLayout *identityRow() const { return m_identityRow; }
    QHBoxLayout *actionsRow() const { return m_actionsRow; }
    bool actionsOnSecondRow() const { return m_twoRows; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QWidget *m_identity;
    QWidget *m_actions;
    QHBoxLayout *m_identityRow;
    QHBoxLayout *m_actionsRow;
    bool m_twoRows = false;
};

} // namespace tavorn
