#pragma once

#include <QWidget>

namespace tavorn {

using namespace Qt::StringLiterals;

// "PRUEBAS · datos de este Mac" in an accent capsule, over the bottom-right
// corner of the window of a test build. Clicks pass through it to what lies
// below; its tool tip still shows.
class TestBuildBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit TestBuildBadge(QWidget *parent = nullptr);

    static inline const QString text = u"PRUEBAS · datos de este Mac"_s;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};

} // namespace tavorn
