#pragma once

#include "services/connections/ConnectFormModel.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

class AppState;

// The App Store Connect key as the form gathers it: the chosen .p8 file
// with its text, the Key ID (filled from an "AuthKey_<id>.p8" name or
// typed) and the Issuer ID. connect() hands the three to the connections,
// which check and store them; the values stay for another try after a
// failure, and the key's text is dropped after a success.
class AppStoreKeyFormModel final : public ConnectFormModel
{
    Q_OBJECT
public:
    explicit AppStoreKeyFormModel(AppState &state, QObject *parent = nullptr);

    // The page of App Store Connect where team API keys are made.
    static QUrl keysURL();

    const std::optional<QString> &file() const { return m_file; }
    const QString &privateKey() const { return m_privateKey; }
    const QString &keyID() const { return m_keyID; }
    const QString &issuerID() const { return m_issuerID; }

    void setKeyID(const QString &keyID);
    void setIssuerID(const QString &issuerID);
    // Reads the chosen file; one that cannot be read or holds no private
    // key shows the error and changes nothing else.
    void chooseFile(const QString &path);
    // The button's test; Return in the Issuer ID field connects anyway.
    bool canConnect() const;
    // The file button's label and symbol.
    QString fileLabel() const;
    QString fileSymbol() const;

    // Never throws: a failure becomes error().
    QCoro::Task<void> connect();

private:
    AppState &m_state;
    std::optional<QString> m_file;
    QString m_privateKey;
    QString m_keyID;
    QString m_issuerID;
};

} // namespace tavorn
