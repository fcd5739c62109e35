#pragma once

#include "model/PageTemplate.h"

#include <QWidget>

#include <functional>

namespace tavorn {

class StyledButton;

// One template in the new-page popover: its name creates a page from it, and
// a trash button, seen only while the pointer is over the row, asks to
// delete it.
class TemplateRow final : public QWidget
{
    Q_OBJECT
public:
    TemplateRow(const PageTemplate &pageTemplate, std::function<void()> onCreate, std::function<void()> onDelete,
                QWidget *parent = nullptr);

    bool isHovering() const { return m_hovering; }
    StyledButton *createButton() const { return m_create; }
    StyledButton *deleteButton() const { return m_delete; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovering(bool hovering);

    bool m_hovering = false;
    StyledButton *m_create;
    StyledButton *m_delete;
};

} // namespace tavorn
