#pragma once

#include "model/ColorPair.h"
#include "ui/style/ShapedText.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>

namespace tavorn {

// Plain text wrapped over as many lines as it needs, drawn by itself in a
// theme colour: never read as markup, and its height for a width is
// remembered, so a list of many of them lays out again cheaply. With a
// maximum of lines, what does not fit ends in "…" on the last one, and the
// whole text is its tool tip while cut.
class WrappedText final : public QWidget
{
    Q_OBJECT
public:
    explicit WrappedText(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont textFont() const { return m_font; }
    void setTextFont(const QFont &font);
    ColorPair color() const { return m_color; }
    void setColor(ColorPair color);
    // 0 (the default) shows every line.
    void setMaximumLines(int lines);
    // Extra space between lines, in pixels (0 by default).
    int lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(int pixels);
    // The width it asks a layout for, at most its text's on one line; it
    // wraps when given less (200 pixels by default).
    void setPreferredWidth(int pixels);
    // The text as drawn at `width`: the lines it keeps, the last one elided.
    QStringList shownLines(int width) const;
    // Whether the text is drawn cut at the width it has.
    bool isCut() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void changed();
    void refitToolTip();
    bool laysOutLines() const { return m_maximumLines > 0 || m_lineSpacing > 0; }

    QString m_text;
    QFont m_font;
    ColorPair m_color;
    int m_maximumLines = 0;
    int m_lineSpacing = 0;
    int m_preferredWidth = 200;
    // The tool tip it set itself while cut; one set by its owner stays.
    QString m_cutToolTip;
    // Heights for the last two widths asked: a layout asks both for the
    // size hint's width and for the width it gives.
    struct CachedHeight
    {
        int width = -1;
        int height = 0;
    };
    mutable std::array<CachedHeight, 2> m_cached;
    // The text's width on one line, -1 until asked.
    mutable int m_naturalWidth = -1;
    ShapedText m_shaped;
};

// Wrapped text in Theme::font(size, weight), which follows the text size.
WrappedText *themedText(const QString &text, double size, QFont::Weight weight, ColorPair color,
                        QWidget *parent = nullptr);

} // namespace tavorn
