#pragma once

#include <QWidget>

namespace tavorn {

// The small accent label of a page written by an AI agent that nobody has
// reviewed yet.
class AIWrittenBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit AIWrittenBadge(const QString &agent, bool compact = false, QWidget *parent = nullptr);

    // "Escrito por Tavorn" for Tavorn itself; otherwise "Escrito con IA",
    // followed by " · <agent>" unless compact.
    static QString label(const QString &agent, bool compact);
    static QString help(const QString &agent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_agent;
    bool m_compact;
};

} // namespace tavorn
