#pragma once

#include <QWidget>

#include <optional>

namespace tavorn {

class WrappedText;

// A failure under a form: the warning symbol and the sentence in red,
// wrapped over as many lines as it needs; hidden while there is none.
class WarningLine final : public QWidget
{
    Q_OBJECT
public:
    explicit WarningLine(QWidget *parent = nullptr);

    QString text() const;
    void setMessage(const std::optional<QString> &message);

private:
    WrappedText *m_text;
};

} // namespace tavorn
