#pragma once

#include <QWidget>

namespace tavorn {

// Stands in for a screen or sheet of a feature that is not here yet: a
// title bar (when `withHeader`) and one sentence saying what will be shown.
class PlaceholderView final : public QWidget
{
    Q_OBJECT
public:
    PlaceholderView(const QString &title, const QString &text, bool withHeader, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString text() const { return m_text; }

private:
    QString m_title;
    QString m_text;
};

} // namespace tavorn
