#include "app/TestBuildBadge.h"

#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int margin = 10;
const QString toolTipText = u"Copia de pruebas: va contra el Supabase local de este Mac, no contra producción."_s;

} // namespace

TestBuildBadge::TestBuildBadge(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(toolTipText);
    followTheme(this, [this] {
        setFont(Theme::font(10, QFont::DemiBold));
        place();
    });
    if (parent)
        parent->installEventFilter(this);
    // The badge takes no mouse events, so the tool tip is asked of whatever
    // lies under it: answer for it there.
    qApp->installEventFilter(this);
    place();
}

QSize TestBuildBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text) + 16 + 2 * margin, metrics.height() + 6 + 2 * margin};
}

void TestBuildBadge::place()
{
    resize(sizeHint());
    if (QWidget *host = parentWidget())
        move(host->width() - width(), host->height() - height());
    raise();
}

bool TestBuildBadge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (event->type() == QEvent::ToolTip && isVisible()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QRect capsule = rect().adjusted(margin, margin, -margin, -margin);
        if (capsule.contains(mapFromGlobal(help->globalPos()))) {
            QToolTip::showText(help->globalPos(), toolTipText, this);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TestBuildBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(shape, Theme::color(Theme::accent));
    painter.setPen(Theme::color(Theme::onAccent));
    painter.setFont(font());
    painter.drawText(capsule, Qt::AlignCenter, text);
}

} // namespace tavorn
