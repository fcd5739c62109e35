#pragma once

#include <QWidget>

class QPainter;

namespace tavorn {

// A rounded block on the raised colour at 55 %, with or without an outline
// in the border colour: the panels that stand on a sheet (the engine's
// state, the running job, an insight, the plan's usage). A widget that
// draws more over the same face calls paint() from its own paintEvent.
class RaisedBlock final : public QWidget
{
public:
    explicit RaisedBlock(bool outlined, QWidget *parent = nullptr);

    static void paint(QPainter &painter, const QRect &rect, bool outlined);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_outlined;
};

} // namespace tavorn
