#pragma once

#include <QLabel>

namespace tavorn {

// A one-line label that cuts its text with "…" when it does not fit, shows
// the whole text as its tool tip while cut, and lets a layout shrink it.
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

private:
    void refit();

    QString m_full;
    Qt::TextElideMode m_mode = Qt::ElideRight;
    bool m_elided = false;
};

} // namespace tavorn
