#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tavorn {

// The titled box that holds each section of the production screen: the
// title, an optional count (0 is shown), and the content below, on a
// faint raised fill with a hairline.
class ProductionCard final : public QWidget
{
    Q_OBJECT
public:
    ProductionCard(const QString &title, std::optional<int> count, QWidget *parent = nullptr);

    // Where the caller puts the content.
    QVBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};

} // namespace tavorn
