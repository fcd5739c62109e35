#pragma once

#include "model/ColorPair.h"

#include <QPlainTextEdit>

namespace tavorn {

// A text field that grows from one line up to `maxLines` as the text wraps
// or breaks, then scrolls. Return submits; Shift+Return breaks the line;
// Escape is announced and still reaches the field's window.
class GrowingTextField final : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit GrowingTextField(int maxLines = 3, QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    // The field never shows fewer lines than this (1 unless set).
    void setMinimumLines(int lines);
    // The lines shown now, between 1 and maxLines.
    int shownLines() const { return m_shownLines; }
    // Off: Return breaks the line like Shift+Return, and nothing is
    // submitted.
    void setReturnSubmits(bool submits) { m_returnSubmits = submits; }
    // No background of its own; its text and placeholder in these colours,
    // following the appearance. A palette, not a style sheet: a widget with
    // a style sheet keeps the palette it was first polished with.
    void drawOnItsBox(ColorPair text, ColorPair placeholder);

Q_SIGNALS:
    void submitted();
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();

    int m_minLines = 1;
    int m_maxLines;
    int m_shownLines = 1;
    bool m_returnSubmits = true;
};

} // namespace tavorn
