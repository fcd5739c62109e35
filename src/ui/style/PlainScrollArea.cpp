#include "ui/style/PlainScrollArea.h"

#include <QScrollArea>

namespace tavorn {

QScrollArea *plainScrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget turns the content's own background on: it fills with the
    // palette's window colour.
    scroll->setWidget(content);
    return scroll;
}

} // namespace tavorn
