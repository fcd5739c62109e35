/*
 * Ties a widget's minimum height to its layout through an event filter that the widget owns.
 * keepWholeHeight() fits it once, then layout requests and width changes trigger refit(), which
 * overwrites a minimum height set elsewhere. Without a height-for-width layout nothing is changed.
 */
#include "ui/style/WholeHeight.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

namespace tavorn {

namespace {

class WholeHeightKeeper final : public QObject
{
public:
    explicit WholeHeightKeeper(QWidget *widget) : QObject(widget), m_widget(widget)
    {
        widget->installEventFilter(this);
    }

    void refit()
    {
        QLayout *layout = m_widget->layout();
        if (!layout || !layout->hasHeightForWidth())
            return;
        const int width = m_widget->isWindow() ? std::max(m_widget->minimumWidth(), layout->totalMinimumSize().width())
                                               : m_widget->width();
        const int needed = std::max(layout->totalMinimumSize().height(), layout->totalHeightForWidth(width));
        // Setting a minimum can itself cause a resize or layout request, so an unchanged value is
        // skipped to let that chain end.
        if (needed != m_widget->minimumHeight())
            m_widget->setMinimumHeight(needed);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget)
            return false;
        // A resize counts only when the width changed, since the needed height follows from the
        // width; a window is measured at its minimum width, so its resizes do not matter.
        if (event->type() == QEvent::LayoutRequest)
            refit();
        else if (event->type() == QEvent::Resize && !m_widget->isWindow()
                 && static_cast<QResizeEvent *>(event)->oldSize().width() != m_widget->width())
            refit();
        return false;
    }

private:
    QWidget *m_widget;
};

} // namespace

void keepWholeHeight(QWidget *widget)
{
    auto *keeper = new WholeHeightKeeper(widget);
    keeper->refit();
}

} // namespace tavorn
