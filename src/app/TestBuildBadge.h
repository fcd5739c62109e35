#pragma once

#include <QWidget>

namespace tavorn {

using namespace Qt::StringLiterals;

// "PRUEBAS · datos de este ordenador" in an accent capsule, at the
// bottom-right corner of the window of a test build, in a strip of its own
// below the content so it covers none of it.
class TestBuildBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit TestBuildBadge(QWidget *parent = nullptr);

    static inline const QString text = u"PRUEBAS · datos de este ordenador"_s;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tavorn
