#pragma once

#include "model/PageSummary.h"

#include <QWidget>

#include <functional>

namespace tavorn {

class StyledButton;

// One page that arrived while the documenting sheet was open: its kind,
// code, title, area and whether it is new or was updated. A click opens it.
class ArrivedRow final : public QWidget
{
    Q_OBJECT
public:
    ArrivedRow(const PageSummary &page, bool isNew, std::function<void()> open, QWidget *parent = nullptr);

    StyledButton *button() const { return m_button; }

    // "Abrir S-3 Pagos": the code and the title as stored.
    static QString toolTip(const PageSummary &page);
    static QString badge(bool isNew);

private:
    StyledButton *m_button;
};

} // namespace tavorn
