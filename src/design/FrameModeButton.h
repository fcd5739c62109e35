#pragma once

#include <QAbstractButton>

namespace tavorn {

// The toolbar's comment-mode switch: "Comentar aquí" on a raised, outlined
// fill, or "Haz clic en el marco" on the primary fill while comment mode is
// on.
class FrameModeButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FrameModeButton(QWidget *parent = nullptr);

    void setCommenting(bool on);
    bool isCommenting() const { return m_commenting; }

    static QString label(bool commenting);
    static QString help(bool commenting);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_commenting = false;
    bool m_hovering = false;
};

} // namespace tavorn
