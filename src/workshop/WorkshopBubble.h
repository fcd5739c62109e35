#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;

namespace tavorn {

class AppState;
class WorkshopBubbleText;

// One message of the conversation: the author and the message's inline
// Markdown on a rounded body that hugs the trailing edge for the person and
// the leading edge for Tavorn, as wide as its text up to the room a 50-point
// gap on the far side leaves. Placed by hand: box layouts ask a text for
// several sizes, each a layout of the whole reply.
class WorkshopBubble final : public QWidget
{
    Q_OBJECT
public:
    WorkshopBubble(AppState &state, const QString &markdown, bool fromTavorn, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where the body and its two texts go in a row `width` wide.
    struct Geometry
    {
        int width = -1;
        QFont font;
        QRect body;
        QRect author;
        QRect text;
    };
    const Geometry &geometryFor(int width) const;

    bool m_fromTavorn;
    QWidget *m_body = nullptr;
    QLabel *m_author = nullptr;
    WorkshopBubbleText *m_text = nullptr;
    mutable Geometry m_geometry;
};

} // namespace tavorn
