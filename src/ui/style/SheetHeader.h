#pragma once

#include <QWidget>

class QLabel;

namespace tavorn {

// The head of a sheet: its symbol on a rounded tile tinted with the accent,
// the title and, under it, a wrapped subtitle. A `badge` (the AI sheets'
// "Beta"), when given, stands after the title on its line.
class SheetHeader final : public QWidget
{
public:
    SheetHeader(const QString &symbol, const QString &title, const QString &subtitle, QWidget *badge = nullptr,
                QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }

private:
    QLabel *m_title;
};

} // namespace tavorn
