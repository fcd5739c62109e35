#pragma once

#include "services/metrics/MetricsChange.h"
#include "ui/style/Theme.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace tavorn {

class ElidedLabel;

// One figure of the metrics screen on a raised rounded card: its title, the
// value large (the font's digits are of equal width) (shrunk to 0.6 of its size before it
// is cut), and the change against the period before, green up, red down,
// muted when flat, or a blank line so every tile keeps its height.
class MetricsTile final : public QWidget
{
    Q_OBJECT
public:
    MetricsTile(const QString &title, const QString &value, const std::optional<MetricsChange> &change,
                QWidget *parent = nullptr);

    // The colour a change is written in; faint without one.
    static ColorPair changeColor(const std::optional<MetricsChange> &change);
    // Draws a metrics card's face: raised at 0.55 with a hairline inside.
    static void paintCard(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitValue();

    QString m_value;
    ElidedLabel *m_valueLabel;
};

} // namespace tavorn
