#pragma once

#include <QWidget>

namespace tavorn {

// A page's area as an outlined capsule: the grid symbol and the name.
class AreaChip final : public QWidget
{
    Q_OBJECT
public:
    explicit AreaChip(const QString &area, QWidget *parent = nullptr);

    QString area() const { return m_area; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_area;
};

} // namespace tavorn
