#pragma once

#include "ui/style/ButtonLook.h"
#include "ui/style/ButtonStyle.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <memory>

namespace tavorn {

class ButtonEffect;

// A button drawn by one of the button styles. Its label is its text with an
// optional symbol before it, or, when it has a layout, its child widgets
// (which take the style's text colour through the palette). Hover, press and
// enabled changes animate as the style says.
class StyledButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit StyledButton(const ButtonStyle &style, const QString &text = {}, QWidget *parent = nullptr);
    ~StyledButton() override;

    const ButtonStyle &buttonStyle() const { return *m_style; }
    void setButtonStyle(const ButtonStyle &style);

    // A symbol name drawn before the text (Symbols).
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &name);
    // The symbol's size in points before Theme::s; 0 follows the label font.
    void setSymbolSize(double points);

    ButtonState state() const { return m_state; }
    // The look being drawn, part way through an animation or settled.
    ButtonLook currentLook() const;
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshState();
    void applyLook();
    QFont labelFont() const;
    int symbolPixels() const;
    QSize labelSize() const;

    std::unique_ptr<ButtonStyle> m_style;
    QString m_symbol;
    double m_symbolSize = 0;
    ButtonState m_state;
    bool m_hovering = false;
    bool m_handShown = false;
    ButtonLook m_from;
    QVariantAnimation m_animation;
    ButtonEffect *m_effect = nullptr;
};

} // namespace tavorn
