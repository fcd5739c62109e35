#pragma once

#include "ui/style/ShapedText.h"

#include <QLabel>

#include <optional>

namespace tavorn {

// A one-line label that cuts its text with "…" when it does not fit, shows
// the whole text as its tool tip while cut, and lets a layout shrink it. It
// draws what QLabel draws, from a line shaped once per text and font: a grid
// of cards repaints every name at each scroll step.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }
    // Where the text is cut: at its end unless told otherwise (a path reads
    // best cut in the middle).
    void setElideMode(Qt::TextElideMode mode);
    bool isElided() const { return text() != m_full; }

Q_SIGNALS:
    // The text started or stopped being cut.
    void elidedChanged(bool elided);

public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refit();
    // The whole text's width plus the pixel QLabel adds, kept per text and font.
    int fullWidth() const;
    bool fitsWhole() const;
    // Whether QLabel would draw the text alone with the style's drawItemText:
    // no frame, margin, indent, buddy, selection or focus, left-to-right.
    bool drawsPlainLine() const;

    QString m_full;
    Qt::TextElideMode m_mode = Qt::ElideRight;
    bool m_elided = false;
    // Shaped again when the shown text, the font or the size changes.
    ShapedText m_shaped;
    // The whole text's width, asked by layouts many times per change.
    mutable std::optional<int> m_fullWidth;
};

} // namespace tavorn
