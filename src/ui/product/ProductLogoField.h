#pragma once

#include "ui/product/PendingLogo.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace tavorn {

class ProductBadge;

// What the logo field offers for a pending change.
struct ProductLogoFieldLook
{
    bool logoShown = false;
    QString uploadLabel; // "Cambiar logo…" or "Subir logo…"
    bool showsRemove = false;
    QString caption;

    static ProductLogoFieldLook of(const PendingLogo &newLogo, const std::optional<QString> &savedLogo);
};

// The logo chooser of the product settings: a large badge that takes a
// dropped image file, buttons to upload, change or remove the logo, and a
// caption. It only records the choice; the settings sheet saves it.
class ProductLogoField final : public QWidget
{
    Q_OBJECT
public:
    ProductLogoField(const QString &name, const QString &icon, const std::optional<QString> &savedLogo,
                     QWidget *parent = nullptr);

    void setName(const QString &name);
    void setIcon(const QString &icon);
    const PendingLogo &newLogo() const { return m_newLogo; }
    void setNewLogo(const PendingLogo &newLogo);

    // An image from a file on this machine, read within the decoding limit;
    // nothing for any other address or for a file that is not an image.
    static std::optional<QImage> localImage(const QUrl &address);
    // A drop: the first address only; true when it gave an image.
    bool dropAddresses(const QList<QUrl> &addresses);

    ProductBadge *badge() const { return m_badge; }
    QPushButton *uploadButton() const { return m_upload; }
    QPushButton *removeButton() const { return m_remove; }
    QLabel *caption() const { return m_caption; }
    bool isDropping() const { return m_dropping; }

Q_SIGNALS:
    void newLogoChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();
    void refresh();
    void setDropping(bool dropping);

    QString m_name;
    QString m_icon;
    std::optional<QString> m_savedLogo;
    PendingLogo m_newLogo;
    bool m_dropping = false;
    QWidget *m_badgeFrame;
    ProductBadge *m_badge;
    QPushButton *m_upload;
    QPushButton *m_remove;
    QLabel *m_caption;
};

} // namespace tavorn
