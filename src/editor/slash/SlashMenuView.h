#pragma once

#include "editor/slash/SlashMenuModel.h"

#include <QPointer>
#include <QWidget>

namespace tavorn {

// The slash menu's list, floating under the typed "/query" inside the
// window. It never takes the keyboard focus: keys stay with the text.
class SlashMenuView final : public QWidget
{
    Q_OBJECT

public:
    SlashMenuView(SlashMenuModel *model, QWidget *textView);

    // Shows the list under `anchor`, a rectangle in the text view's viewport.
    void place(QRect anchor);
    QSize sizeHint() const override;
    // The row of the item at index, in this widget's coordinates.
    QRect rowRect(int index) const;

    // A row's title as drawn: cut with "…" when it does not fit.
    static QString shownTitle(const QString &title, const QFont &font);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Row
    {
        int item = -1; // -1 for a section header
        QString header;
        int top = 0;
        int height = 0;
    };
    QList<Row> rows() const;
    void scrollToSelection();

    QPointer<SlashMenuModel> m_model;
    QPointer<QWidget> m_textView;
    int m_offset = 0;
};

} // namespace tavorn
