/*
 * Animates widgets into and out of view by driving their maximum height and an opacity effect from
 * QVariantAnimations parented to the widget. Both ways in share enter(), which marks the widget as
 * arriving through a dynamic property that isArriving() reads back. An entrance is found again by
 * its object name, so a new one can replace it.
 */
#include "ui/style/Entrance.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace tavorn {

namespace {

constexpr char arrivingProperty[] = "tavornArriving";
constexpr char animationName[] = "tavornEntrance";

void enter(QWidget *widget, int milliseconds, bool opening)
{
    // A later change starts over from the new content.
    if (auto *running = widget->findChild<QVariantAnimation *>(animationName, Qt::FindDirectChildrenOnly)) {
        // The stopped animation is deleted later, from the event loop, so until then it is still a
        // child; without its name a further call cannot find it in place of the new one.
        running->setObjectName(QString());
        running->stop();
    }
    // Setting another effect on a widget deletes the one before, so the animation holds this one
    // weakly and checks it at each step.
    QPointer fade = new QGraphicsOpacityEffect(widget);
    fade->setOpacity(0);
    widget->setGraphicsEffect(fade);
    if (opening)
        widget->setMaximumHeight(0);
    widget->setProperty(arrivingProperty, true);

    auto *animation = new QVariantAnimation(widget);
    animation->setObjectName(animationName);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget,
                     [widget, fade, opening](const QVariant &value) {
                         const double progress = value.toDouble();
                         if (fade)
                             fade->setOpacity(progress);
                         // The size hint is read at every step, so the height follows content that
                         // changes on the way. Adding 0.5 rounds to the nearest pixel: a hint of
                         // 75 at progress 0.5 gives 38.
                         if (opening)
                             widget->setMaximumHeight(int(widget->sizeHint().height() * progress + 0.5));
                     });
    // This runs only when the animation reaches its end, not when a later entrance stops it
    // midway, so the old one cannot remove the new one's effect.
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget, opening] {
        widget->setGraphicsEffect(nullptr);
        if (opening)
            widget->setMaximumHeight(QWIDGETSIZE_MAX);
        widget->setProperty(arrivingProperty, false);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void Entrance::fadeInFromTop(QWidget *widget, int milliseconds)
{
    enter(widget, milliseconds, true);
}

void Entrance::fadeIn(QWidget *widget, int milliseconds)
{
    enter(widget, milliseconds, false);
}

// Shrinks the height limit from the present height to 0. The animation is the widget's child and
// the widget is the context of both connections, so `then` does not run if the widget is destroyed
// first.
void Entrance::foldAway(QWidget *widget, int milliseconds, std::function<void()> then)
{
    auto *fold = new QVariantAnimation(widget);
    fold->setStartValue(widget->height());
    fold->setEndValue(0);
    fold->setDuration(milliseconds);
    fold->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(fold, &QVariantAnimation::valueChanged, widget,
                     [widget](const QVariant &value) { widget->setMaximumHeight(value.toInt()); });
    QObject::connect(fold, &QVariantAnimation::finished, widget, std::move(then));
    fold->start(QAbstractAnimation::DeleteWhenStopped);
}

bool Entrance::isArriving(const QWidget *widget)
{
    // A widget that never entered has no such property, and the invalid variant reads as false.
    return widget->property(arrivingProperty).toBool();
}

} // namespace tavorn
