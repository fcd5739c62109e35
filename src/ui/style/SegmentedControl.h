#pragma once

#include <QStringList>
#include <QWidget>

namespace tavorn {

// A row of two or more segments of equal width, one of them chosen, at its
// natural size: the chosen one is raised over a sunken track.
class SegmentedControl final : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &segments, QWidget *parent = nullptr);

    QStringList segments() const { return m_segments; }
    int currentIndex() const { return m_current; }
    // Changes the chosen segment without signalling.
    void setCurrentIndex(int index);
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user chose another segment.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int segmentWidth() const;

    QStringList m_segments;
    int m_current = 0;
};

} // namespace tavorn
