#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace tavorn {

class StyledButton;

// A value in a monospaced box with a copy button. The boxes of one block
// share which was copied last; only that one shows the check mark.
class CopyField final : public QWidget
{
    Q_OBJECT
public:
    // `secret`: the value holds a token, copied with the desktop's secret hint.
    CopyField(const QString &value, const QString &key, int lines, bool secret, QWidget *parent = nullptr);

    QString value() const { return m_value; }
    QString key() const { return m_key; }
    // What the box shows: at most its lines, cut in the middle.
    QString shownValue() const;
    void setCopiedKey(const QString &copiedKey);
    void copy();

Q_SIGNALS:
    void copied(const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutText();

    QString m_value;
    QString m_key;
    int m_lines;
    bool m_secret;
    QLabel *m_text = nullptr;
    StyledButton *m_button = nullptr;
};

} // namespace tavorn
