#pragma once

#include <QWidget>

namespace tavorn {

class ElidedLabel;

// A name and a short note after it on one line, the note at the trailing
// edge: when both do not fit, the note is cut first and the name only once
// it alone is wider than the room ("Versión 1.2" stays whole beside "en
// producción").
class NameWithNote final : public QWidget
{
    Q_OBJECT
public:
    // Takes both labels as its children.
    NameWithNote(ElidedLabel *name, ElidedLabel *note, int spacing, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    ElidedLabel *m_name;
    ElidedLabel *m_note;
    int m_spacing;
};

} // namespace tavorn
