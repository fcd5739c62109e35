/*
 * Shows a window-modal dialog while a request holds a value, and clears the request once the user
 * closes the dialog. refresh() compares the wanted value with the one shown, then opens, replaces
 * or removes the dialog; the presenter does not watch the request, so refresh() must be called
 * after it changes. The helpers below make the dialogs and let content close the one around it.
 */
#include "ui/window/SheetPresenter.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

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
        // Disconnected first, so that destroying the dialog cannot reach closed() and clear the
        // request.
        m_dialog->disconnect(this);
        delete m_dialog;
    }
}

void SheetPresenter::refresh()
{
    // A request made while the host is hidden is not remembered here; it needs another refresh()
    // once the host is visible.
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
    // The request has already changed, so closed() must not run and clear the new one.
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
    // Called last: clearing may lead straight back to refresh(), which must find no dialog.
    m_clear();
}

QDialog *makeSheet(QWidget *window, QWidget *content)
{
    auto *dialog = new QDialog(window);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content->setParent(dialog);
    layout->addWidget(content);
    return dialog;
}

namespace {

// Keeps a palette at the top centre of its window each time it is shown.
class PalettePlacement final : public QObject
{
public:
    PalettePlacement(QDialog *dialog, QWidget *window) : QObject(dialog), m_dialog(dialog), m_window(window)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && m_window) {
            const QRect frame = m_window->geometry();
            const QSize size = m_dialog->sizeHint();
            // For a window at x 100, 1000 wide, and a palette 600 wide, x is 100 + 400 / 2 = 300.
            m_dialog->move(frame.x() + (frame.width() - size.width()) / 2, frame.y() + topInset);
        }
        return false;
    }

private:
    static constexpr int topInset = 56;
    QDialog *m_dialog;
    QPointer<QWidget> m_window;
};

} // namespace

QDialog *makePaletteSheet(QWidget *window, QWidget *content)
{
    QDialog *dialog = makeSheet(window, content);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    new PalettePlacement(dialog, window);
    return dialog;
}

void dismissSheet(QWidget *content)
{
    // Stops at the nearest dialog; content outside a dialog is left alone.
    for (QWidget *widget = content; widget; widget = widget->parentWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget)) {
            dialog->reject();
            return;
        }
    }
}

} // namespace tavorn
