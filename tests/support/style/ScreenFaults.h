#pragma once

// What a person sees wrong on a built screen, found from its widgets and its
// picture: a text cut by the rectangle it was given, a widget partly outside
// the parent that clips it, a button a click at its centre does not reach,
// and a picture whose body is nothing but background (taken before the
// screen was built).

#include "WindowClicks.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/Popover.h"
#include "ui/style/StyledButton.h"
#include "ui/style/WrappedText.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace tavorn::test {

using namespace Qt::StringLiterals;

namespace faultchecks {

// Whether `widget` is shown in its window, whether or not the window is.
inline bool shownInWindow(const QWidget *widget)
{
    return widget->isVisibleTo(widget->window()) && !widget->size().isEmpty();
}

inline QString plainText(const QLabel *label)
{
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

inline QString describe(const QWidget *widget, const QString &text, const QString &fault)
{
    return u"%1 «%2»: %3"_s.arg(objectPath(widget), text.simplified(), fault);
}

// A label's text that does not fit its rectangle: wider than it on one line
// (QLabel has no elide mode), or wrapped over more lines than its height.
// An ElidedLabel cuts its text with "…" and shows it whole as a tool tip.
inline QString cutLabel(const QLabel *label)
{
    if (label->text().isEmpty() || qobject_cast<const ElidedLabel *>(label))
        return {};
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            return describe(label, plainText(label),
                            u"wrapped, it needs %1 pixels of height and has %2"_s.arg(needed).arg(label->height()));
        return {};
    }
    const QSize needed = label->sizeHint();
    if (needed.width() > label->width() || needed.height() > label->height())
        return describe(label, plainText(label),
                        u"it needs %1×%2 pixels and has %3×%4"_s.arg(needed.width())
                            .arg(needed.height())
                            .arg(label->width())
                            .arg(label->height()));
    return {};
}

// Wrapped text shown whole (no maximum of lines) that is taller than its
// rectangle.
inline QString cutWrappedText(const WrappedText *text)
{
    if (text->text().isEmpty())
        return {};
    const QStringList lines = text->shownLines(text->width());
    const bool elided = !lines.isEmpty() && lines.last().endsWith(u'…') && !text->text().endsWith(u'…');
    const int needed = text->heightForWidth(text->width());
    if (!elided && needed > text->height())
        return describe(text, text->text(),
                        u"wrapped, it needs %1 pixels of height and has %2"_s.arg(needed).arg(text->height()));
    return {};
}

// A button whose own label (text and symbol, not child widgets) is wider or
// taller than the button. A StyledButton cuts its text with "…"; cut, it
// must show the whole text in its tool tip.
inline QString cutButton(const QAbstractButton *button)
{
    if (button->text().isEmpty())
        return {};
    QSize needed = button->sizeHint();
    if (const auto *styled = qobject_cast<const StyledButton *>(button)) {
        if (styled->layout() || styled->toolTip().contains(styled->text()))
            return {};
        // The padding may shrink; the label may not.
        needed.rwidth() -= 2 * styled->buttonStyle().metrics().horizontalPadding;
        needed.setHeight(0);
    }
    if (needed.width() > button->width() || needed.height() > button->height())
        return describe(button, button->text(),
                        u"its label needs %1×%2 pixels and the button has %3×%4"_s.arg(needed.width())
                            .arg(needed.height())
                            .arg(button->width())
                            .arg(button->height()));
    return {};
}

// A widget partly outside its parent, which clips it. The content of a
// scroll area is larger than the viewport on purpose.
inline QString outsideParent(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent || widget->isWindow())
        return {};
    if (const auto *scroll = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        scroll && scroll->viewport() == parent)
        return {};
    if (parent->rect().contains(widget->geometry()))
        return {};
    const QRect at = widget->geometry();
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = plainText(label);
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return describe(widget, text,
                    u"at %1,%2 %3×%4, partly outside its parent of %5×%6"_s.arg(at.x())
                        .arg(at.y())
                        .arg(at.width())
                        .arg(at.height())
                        .arg(parent->width())
                        .arg(parent->height()));
}

// Whether an open popover lies over the centre of `button` (outside the
// popover): it floats over the window's controls on purpose, and a click
// outside it closes it.
inline bool underOpenPopover(const QAbstractButton *button)
{
    QWidget *window = button->window();
    const QWidget *reached = window->childAt(button->mapTo(window, button->rect().center()));
    for (const QWidget *each = reached; each && each != window; each = each->parentWidget()) {
        if (qobject_cast<const Popover *>(each))
            return !each->isAncestorOf(button);
    }
    return false;
}

} // namespace faultchecks

// Every fault of `root` (a window, shown or grabbed so its layouts ran, or a
// widget in one) a person sees, each with the widget's object path and text:
// cut labels, wrapped texts and buttons; widgets partly outside their
// parent; enabled buttons a click at their centre does not reach.
inline QStringList screenFaults(QWidget &root)
{
    QStringList faults;
    QList<QWidget *> widgets = root.findChildren<QWidget *>();
    widgets.prepend(&root);
    QWidget *window = root.window();
    for (QWidget *widget : widgets) {
        if (widget->window() != window || !faultchecks::shownInWindow(widget))
            continue;
        QString fault;
        if (widget != window)
            fault = faultchecks::outsideParent(widget);
        if (!fault.isEmpty()) {
            faults.append(fault);
            continue;
        }
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            fault = faultchecks::cutLabel(label);
        else if (const auto *text = qobject_cast<const WrappedText *>(widget))
            fault = faultchecks::cutWrappedText(text);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            fault = faultchecks::cutButton(button);
            if (fault.isEmpty() && button->isEnabled() && centreShown(button, window)
                && !faultchecks::underOpenPopover(button))
                fault = missedAtCentre(button);
        }
        if (!fault.isEmpty())
            faults.append(fault);
    }
    return faults;
}

// The faults of every sheet (dialog) shown now, as `screenFaults` says them.
inline QStringList shownSheetFaults()
{
    QStringList faults;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(window) && window->isVisible())
            faults += screenFaults(*window);
    }
    return faults;
}

// Whether the body of `picture` (all below its top quarter, where a screen's
// header ends) holds nothing but one colour, up to a few stray pixels: a
// screen photographed before its body was built. Pictures too small to have
// a header and a body are never empty.
inline bool bodyIsBackground(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (image.height() < 120 || image.width() < 120)
        return false;
    const int top = image.height() / 4;
    QHash<QRgb, int> counts;
    for (int y = top; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    int most = 0;
    for (const int count : std::as_const(counts))
        most = std::max(most, count);
    const int others = (image.height() - top) * image.width() - most;
    return others < 16;
}

} // namespace tavorn::test
