#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include <QDialog>
class QWidget;

namespace tavorn {

// Presents one window-modal dialog while a property asks for it. The request
// is nothing (not shown) or an identity: a new identity while shown replaces
// the dialog. Closing the dialog, whichever way, clears the property; clearing
// the property closes the dialog. Nothing is presented while the host window
// is not visible: refresh() again once it is shown.
class SheetPresenter final : public QObject
{
    Q_OBJECT
public:
    using Request = std::function<std::optional<QString>()>;
    using Factory = std::function<QDialog *(QWidget *window)>;

    SheetPresenter(QWidget *host, QString name, Request request, std::function<void()> clear, Factory make);
    ~SheetPresenter() override;

    QString name() const { return m_name; }
    // The dialog on screen, or null.
    QDialog *dialog() const { return m_dialog; }

    void refresh();

private:
    void dismiss();
    void closed();

    QWidget *m_host;
    QString m_name;
    Request m_request;
    std::function<void()> m_clear;
    Factory m_make;
    QPointer<QDialog> m_dialog;
    std::optional<QString> m_shown;
};

// A sheet: `content` in a window-modal dialog sized by the content, without
// a title bar or window buttons of its own, centred over `window`.
QDialog *makeSheet(QWidget *window, QWidget *content);

// A palette: the same, over the top centre of `window`, as a sheet drops
// from it.
QDialog *makePaletteSheet(QWidget *window, QWidget *content);

// Makes a dialog of its own a sheet like makeSheet's, over the window of
// its parent: for the sheets that are dialogs themselves.
void presentAsSheet(QDialog *dialog);

// Closes the sheet that holds `content`, as its own close button does.
void dismissSheet(QWidget *content);

} // namespace tavorn
