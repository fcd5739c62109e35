#pragma once

#include <QHash>
#include <QLabel>

namespace tavorn {

// A one-line plain label that shows one of a few texts in turn, such as
// whether the typing is saved: it measures each text once for its font. A
// QLabel shapes its text again for its size hints whenever the text changes,
// and its layout asks for them at once.
class StateLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit StateLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Hints
    {
        QSize size;
        QSize minimum;
    };
    const Hints &hints() const;

    // By text, for the current font and style.
    mutable QHash<QString, Hints> m_hints;
};

} // namespace tavorn
