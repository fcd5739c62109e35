#pragma once

#include <QWidget>

namespace tavorn {

// The empty state of a list: icon, title, detail and an optional action,
// centred in all the room it is given.
class ListEmpty final : public QWidget
{
    Q_OBJECT
public:
    // The view takes `icon` and `action` over; either may be null.
    ListEmpty(const QString &title, const QString &detail, QWidget *icon, QWidget *action, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString detail() const { return m_detail; }

    // At its narrowest the text still shows whole: the height it needs there.
    QSize minimumSizeHint() const override;

private:
    QString m_title;
    QString m_detail;
};

} // namespace tavorn
