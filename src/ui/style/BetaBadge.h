#pragma once

#include <QLabel>

namespace tavorn {

// The outlined "Beta" mark beside the title of an AI sheet.
class BetaBadge final : public QLabel
{
public:
    explicit BetaBadge(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavorn
