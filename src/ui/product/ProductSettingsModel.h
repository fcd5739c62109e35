#pragma once

#include "model/Product.h"
#include "ui/product/PendingLogo.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;

// The rules of the product settings sheet, without widgets.
namespace ProductSettings {

// The host of the product's public documentation: "<slug>.<domain>".
inline const QString docsDomain = u"tavorn.app"_s;
QString docsAddress(const Product &product);
// The edited name trimmed of white space and line breaks.
QString trimmedName(const QString &name);
// "Guardar": a name of 1 to 80 characters once trimmed, nothing running, and
// something changed (the trimmed name, the emoji exactly, or the logo).
bool canSave(const Product &product, const QString &name, const QString &icon, const PendingLogo &newLogo, bool saving);
// "Usar la inicial en vez del emoji": an emoji and no logo shown.
bool showsUseInitial(const Product &product, const QString &icon, const PendingLogo &newLogo);
QString deleteTitle(const Product &product);
QString deleteButtonLabel(int pageCount);
// The pages of the product among every product's pages.
int pageCount(const AppState &state, const QUuid &productID);

} // namespace ProductSettings

// The product settings sheet without widgets: the edits (name, emoji, logo)
// and the two actions. Nothing is written until save(), which writes the name
// and emoji first, then the logo, each only when changed, and stops at the
// first failure, which stays in error(). A save or a delete that succeeded
// signals done(). The flows never throw, and run to their end when the model
// has gone.
class ProductSettingsModel final : public QObject
{
    Q_OBJECT
public:
    ProductSettingsModel(AppState &state, Product product, QObject *parent = nullptr);

    const Product &product() const { return m_product; }
    const QString &name() const { return m_name; }
    const QString &icon() const { return m_icon; }
    const PendingLogo &newLogo() const { return m_newLogo; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString> &error() const { return m_error; }

    bool canSave() const;
    bool showsUseInitial() const;
    // The name the logo preview uses: the edited one, the stored one while
    // the field is blank.
    QString previewName() const;
    QString deleteButtonLabel() const;

    void setName(const QString &name);
    void setNewLogo(const PendingLogo &newLogo);
    // Drops the emoji: without a logo the icon is the name's initial.
    void useInitial();

    QCoro::Task<void> save();
    QCoro::Task<void> deleteProduct();

Q_SIGNALS:
    void changed();
    void done();

private:
    void begin();
    void fail(const std::exception &error);
    void succeed();

    AppState &m_state;
    Product m_product;
    QString m_name;
    QString m_icon;
    PendingLogo m_newLogo;
    bool m_saving = false;
    std::optional<QString> m_error;
};

} // namespace tavorn
