#pragma once

#include "platform/UpdaterController.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class UserDefaults;

// The application's side of the updater: owns the one UpdaterController and
// answers its questions about showing updates. While the sidebar is shown, a
// version found by a scheduled check is not put up in a window but kept in
// available(), which the sidebar's UpdateButton offers quietly.
class Updates final : public QObject, public UpdaterUserDriverDelegate
{
    Q_OBJECT
public:
    struct Options
    {
        QUrl feed;
        QString currentVersion;
        bool testBuild = false;
        // The process's launch arguments ("--aviso-actualizacion").
        QStringList arguments;
    };

    // The process's instance, created on first use from the configuration
    // ("TavornAppcastURL"), the application version and the launch arguments.
    static Updates &shared();

    Updates(Options options, UserDefaults &defaults, QObject *parent = nullptr);
    ~Updates() override;

    // The version of an update left to the application to offer.
    const std::optional<QString> &available() const { return m_available; }
    UpdaterController &controller() { return *m_controller; }

    // A check the user asked for; the updater shows the result itself.
    void check();
    void install() { check(); }

    // The updater's questions.
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool shouldHandleShowingScheduledUpdate(const AppcastItem &update) const override;
    void willHandleShowingUpdate(bool handleShowing, const AppcastItem &update) override;
    void didReceiveUserAttention(const AppcastItem &update) override;
    void willFinishUpdateSession() override;

    // The version a test build started with "--aviso-actualizacion" offers.
    static inline const QString previewVersion = u"0.1.6"_s;

Q_SIGNALS:
    void availableChanged();

private:
    void setAvailable(const std::optional<QString> &version);

    UserDefaults &m_defaults;
    std::optional<QString> m_available;
    std::unique_ptr<UpdaterController> m_controller;
};

} // namespace tavorn
