#pragma once

#include "model/Tint.h"

#include <QWidget>

namespace tavorn {

// A named symbol image (Symbols) at a font size in points (scaled by
// Theme::s), tinted with a theme colour resolved when it is drawn.
class SymbolView final : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString &name, double size, Tint tint, QWidget *parent = nullptr);
    SymbolView(const QString &name, double size, ColorPair color, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    void setTint(Tint tint);
    // A colour that stays the same in both appearances.
    void setFixedColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    double m_size;
    Tint m_tint;
    QColor m_fixed;
};

} // namespace tavorn
