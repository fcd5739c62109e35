#pragma once

#include <QWidget>

class QLabel;

namespace tavorn {

// A note from the product's assistant: "Tavorn", a message and one action.
class TavornNote final : public QWidget
{
    Q_OBJECT
public:
    // `markdown` reads the text as inline Markdown; otherwise it is shown as
    // written. `action` may be null.
    TavornNote(const QString &text, bool markdown, QWidget *action, QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text = nullptr;
};

} // namespace tavorn
