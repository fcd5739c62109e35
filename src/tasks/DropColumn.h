#pragma once

#include <QStringList>
#include <QWidget>

class QPainter;

namespace tavorn {

// What every column of the two boards shares: the whole widget takes
// dropped text (the one type a board card offers; files and images are
// refused) and shows while a drag is over it.
class DropColumn : public QWidget
{
    Q_OBJECT
public:
    explicit DropColumn(QWidget *parent);

    bool isTargeted() const { return m_targeted; }

    // The column's box: the window's fill outlined by the border, or the
    // hover fill outlined in the primary colour while targeted.
    static void paintBox(QPainter &painter, const QRectF &box, bool targeted);

protected:
    // What the dropped strings do here; whether any was taken. Nothing of
    // the column may be touched after it: the drop may rebuild the board
    // around it.
    virtual bool acceptDrop(const QStringList &strings) = 0;
    // Called when isTargeted() changes; redraws by default.
    virtual void targetedChanged() { update(); }

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTargeted(bool targeted);

    bool m_targeted = false;
};

} // namespace tavorn
