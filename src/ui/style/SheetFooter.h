#pragma once

#include <QWidget>

class QHBoxLayout;

namespace tavorn {

// The foot of a sheet, under its hairline: a lock and a faint note on what
// stays private, then the sheet's buttons at the right.
class SheetFooter final : public QWidget
{
public:
    explicit SheetFooter(const QString &note, QWidget *parent = nullptr);

    void addButton(QWidget *button);

private:
    QHBoxLayout *m_row;
};

} // namespace tavorn
