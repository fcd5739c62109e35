#pragma once

#include <QFont>
#include <QLabel>
#include <QTextDocument>

namespace tavorn {

class AppState;

// The text of a bubble: inline Markdown, selectable with the mouse, whose
// links go through WorkshopLook::followLink. It is drawn from a document of
// its own laid out once per width; the label underneath keeps the text, the
// selection and the links, and lays its own copy out only when the pointer
// reaches it. A rich-text label lays its whole text out four times when it
// is first drawn and twice for every size it is asked, which a reply that
// grows at every streamed event cannot afford.
class WorkshopBubbleText final : public QLabel
{
    Q_OBJECT
public:
    WorkshopBubbleText(AppState &state, const QString &markdown, QWidget *parent = nullptr);

    // The text laid out `width` wide.
    struct Measure
    {
        int height = 0;
        // The longest line, and whether any line had to wrap.
        int idealWidth = 0;
        bool wrapped = false;
    };
    Measure measure(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layOut(int width) const;

    mutable QTextDocument m_document;
    mutable int m_laidOutWidth = -1;
    mutable Measure m_measure;
};

} // namespace tavorn
