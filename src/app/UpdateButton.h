#pragma once

#include <QAbstractButton>
#include <QString>

#include <optional>

namespace tavorn {

class Updates;

// What the sidebar's update button shows for an offered version: nothing
// without one.
struct UpdateButtonModel
{
    bool visible = false;
    QString label; // the wide form's text
    QString toolTip;
    QString accessibleName;

    static UpdateButtonModel of(const std::optional<QString> &available);
};

// Shown while a version waits to be offered; a click starts a check the user
// asked for, so the updater shows its window. Compact: an icon for the
// sidebar's icon rail.
class UpdateButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit UpdateButton(bool compact, QWidget *parent = nullptr);
    UpdateButton(Updates &updates, bool compact, QWidget *parent = nullptr);

    bool compact() const { return m_compact; }
    const UpdateButtonModel &model() const { return m_model; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refresh();
    double opacity() const;

    Updates &m_updates;
    bool m_compact;
    bool m_hovering = false;
    UpdateButtonModel m_model;
};

} // namespace tavorn
