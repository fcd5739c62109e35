#pragma once

#include <QAbstractButton>

namespace tavorn {

// A capsule that switches one choice of the documenting request: a check
// mark and the accent while on, a plus on a raised fill while off. A click
// flips it; its help says what the next click does.
class OptionChip final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit OptionChip(const QString &title, QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user flipped it; `on` is the new value.
    void flipped(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
};

} // namespace tavorn
