#pragma once

#include "ui/style/ButtonLook.h"

#include <QGraphicsEffect>

namespace tavorn {

// Draws a button, with its child widgets, at the opacity, scale, brightness
// and shadow of its current look.
class ButtonEffect final : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit ButtonEffect(QObject *parent = nullptr);

    void setLook(const ButtonLook &look);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    ButtonLook m_look;
};

} // namespace tavorn
