#pragma once

#include "model/ColorPair.h"
#include "ui/style/ShapedText.h"

#include <QFont>
#include <QWidget>

namespace tavorn {

// One line of text in a theme colour and a size in points (through
// Theme::s), cut with an ellipsis when it has less room than it needs. The
// colour and size are read when it draws, so it follows the theme.
class ListText final : public QWidget
{
    Q_OBJECT
public:
    struct Style
    {
        double size = 13;
        QFont::Weight weight = QFont::Normal;
        ColorPair color = {};
        bool monospaced = false;
        double opacity = 1.0;
        // A colour taken from the palette's window text (a button's label
        // colour) instead of `color`.
        bool followsPalette = false;
    };

    ListText(const QString &text, const Style &style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // What is drawn: the text, or its start with an ellipsis.
    QString shownText() const;
    QFont textFont() const;
    void setAlignment(Qt::Alignment alignment);
    // A width that stays the same whatever the text (a column).
    void setColumnWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    // shownText() at the width m_shownWidth, kept while neither the text
    // nor the theme changes: cutting a text lays it out.
    mutable QString m_shown;
    mutable int m_shownWidth = -1;
    // The size it asks for, kept while neither the text nor the theme
    // changes: a layout asks again each time a card is shown.
    mutable QSize m_hint;
    ShapedText m_shaped;
    Style m_style;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_columnWidth = 0;
};

} // namespace tavorn
