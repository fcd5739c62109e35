#pragma once

#include "workshop/WorkshopDiffLines.h"

#include <QAbstractScrollArea>

namespace tavorn {

// One file's diff, its lines coloured and tinted, painted only where they
// show, so a diff of any length scrolls both ways at once.
class WorkshopDiffView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit WorkshopDiffView(QWidget *parent = nullptr);

    void setDiff(const QString &diff);
    const QList<WorkshopDiffLines::Line> &lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateRanges();
    int lineHeight() const;

    QList<WorkshopDiffLines::Line> m_lines;
    // The widest line in characters, tabs counted to the next stop of 8.
    qsizetype m_widest = 0;
};

} // namespace tavorn
