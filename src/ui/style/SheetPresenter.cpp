#include "ui/style/SheetPresenter.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tavorn {

SheetPresenter::SheetPresenter(QWidget *host, QString name, Request request, std::function<void()> clear, Factory make)
    : QObject(host),
      m_host(host),
      m_name(std::move(name)),
      m_request(std::move(request)),
      m_clear(std::move(clear)),
      m_make(std::move(make))
{ }

SheetPresenter::~SheetPresenter()
{
    // The window is going away: its dialogs go with it, the requests stay.
    if (m_dialog) {
        m_dialog->disconnect(this);
        delete m_dialog;
    }
}

void SheetPresenter::refresh()
{
    if (!m_host->isVisible())
        return;
    const std::optional<QString> wanted = m_request();
    if (m_dialog && wanted == m_shown)
        return;
    dismiss();
    if (!wanted)
        return;
    m_shown = wanted;
    m_dialog = m_make(m_host->window());
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(m_dialog, &QDialog::finished, this, &SheetPresenter::closed);
    // open(), never exec(): no nested event loop.
    m_dialog->open();
}

void SheetPresenter::dismiss()
{
    m_shown.reset();
    if (!m_dialog)
        return;
    QDialog *old = m_dialog;
    m_dialog = nullptr;
    old->disconnect(this);
    old->hide();
    old->deleteLater();
}

void SheetPresenter::closed()
{
    QDialog *old = m_dialog;
    m_dialog = nullptr;
    m_shown.reset();
    if (old)
        old->deleteLater();
    m_clear();
}

namespace {

// A sheet's edge in place of the desktop's frame: a hairline drawn over the
// dialog's rim, letting every click through.
class SheetHairline final : public QWidget
{
public:
    explicit SheetHairline(QDialog *dialog) : QWidget(dialog)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parentWidget())
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Show)
            setGeometry(parentWidget()->rect());
        // Above whatever the sheet adds, once it is in place.
        if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::ChildAdded)
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Theme::color(Theme::border));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Keeps a sheet over its window each time it is shown or changes size:
// centred, or dropped from the top centre as a palette.
class SheetPlacement final : public QObject
{
public:
    enum class Place { centred, dropped };

    SheetPlacement(QDialog *dialog, QWidget *window, Place place)
        : QObject(dialog), m_dialog(dialog), m_window(window), m_place(place)
    {
        dialog->installEventFilter(this);
        // The sheet goes with its window when that moves or changes size.
        if (window)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool moves = watched == m_dialog
            ? type == QEvent::Show || (type == QEvent::Resize && m_dialog->isVisible())
            : (type == QEvent::Move || type == QEvent::Resize) && m_dialog->isVisible();
        if (moves && m_window)
            place();
        return false;
    }

private:
    void place()
    {
        const QRect frame = m_window->geometry();
        const QSize size = m_dialog->isVisible() ? m_dialog->size() : m_dialog->sizeHint();
        const int x = frame.x() + (frame.width() - size.width()) / 2;
        const int y = m_place == Place::dropped ? frame.y() + topInset
                                                : frame.y() + std::max(0, (frame.height() - size.height()) / 2);
        // The client area itself: a platform may still count a frame into
        // a frameless window's position.
        m_dialog->setGeometry(QRect(QPoint(x, y), size));
    }

    static constexpr int topInset = 56;
    QDialog *m_dialog;
    QPointer<QWidget> m_window;
    Place m_place;
};

void frameAsSheet(QDialog *dialog, QWidget *window, SheetPlacement::Place place)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setWindowModality(Qt::WindowModal);
    new SheetHairline(dialog);
    new SheetPlacement(dialog, window, place);
}

QDialog *frameSheet(QWidget *window, QWidget *content, SheetPlacement::Place place)
{
    auto *dialog = new QDialog(window);
    auto *layout = Box::column(dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content->setParent(dialog);
    layout->addWidget(content);
    frameAsSheet(dialog, window, place);
    return dialog;
}

} // namespace

QDialog *makeSheet(QWidget *window, QWidget *content)
{
    return frameSheet(window, content, SheetPlacement::Place::centred);
}

QDialog *makePaletteSheet(QWidget *window, QWidget *content)
{
    return frameSheet(window, content, SheetPlacement::Place::dropped);
}

void presentAsSheet(QDialog *dialog)
{
    QWidget *parent = dialog->parentWidget();
    frameAsSheet(dialog, parent ? parent->window() : nullptr, SheetPlacement::Place::centred);
}

void dismissSheet(QWidget *content)
{
    for (QWidget *widget = content; widget; widget = widget->parentWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget)) {
            dialog->reject();
            return;
        }
    }
}

} // namespace tavorn
