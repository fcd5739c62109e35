#pragma once

#include <QMargins>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tavorn {

// A sheet on the panel colour: a column that scrolls (body(), on
// bodyWidget()), then a hairline and the footer the subclass gives with
// setFooter().
class ScrollingSheet : public QWidget
{
    Q_OBJECT
public:
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    ScrollingSheet(QSize size, int margin, int spacing, QWidget *parent);

    QVBoxLayout *body() const { return m_body; }
    QWidget *bodyWidget() const;
    void setFooter(QWidget *footer);

    void paintEvent(QPaintEvent *event) override;

private:
    QScrollArea *m_scroll;
    QVBoxLayout *m_body;
};

} // namespace tavorn
