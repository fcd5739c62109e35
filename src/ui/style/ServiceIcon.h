#pragma once

#include "model/Service.h"

#include <QPixmap>
#include <QWidget>

namespace tavorn {

// A service drawn as a small rounded square of its brand colour: its
// bundled logo when there is one, otherwise its symbol in its glyph colour,
// under a faint white inner border. Sizes are fixed points: the text size
// setting does not scale it.
class ServiceIcon final : public QWidget
{
    Q_OBJECT
public:
    explicit ServiceIcon(Service service, int size = 28, QWidget *parent = nullptr);

    Service service() const { return m_service; }
    int side() const { return m_size; }

    // The square's corner radius, the logo's inset and the symbol's size.
    static double cornerRadius(double size) { return size * 0.26; }
    static double logoInset(double size) { return size * 0.16; }
    static double symbolSize(double size) { return size * 0.46; }

    static void paint(QPainter &painter, const QRectF &square, Service service);
    // The logo alone as a template image: its shape in `color`, fitted in a
    // square of `size`; a null pixmap when the service has no logo.
    static QPixmap templatePixmap(Service service, int size, const QColor &color, qreal devicePixelRatio);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Service m_service;
    int m_size;
};

} // namespace tavorn
