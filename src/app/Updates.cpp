/*
 * Holds the version waiting to be offered and announces its changes. The update callbacks drive
 * it: willHandleShowingUpdate() stores the version when handleShowing is false, and the user's
 * attention or the end of the session clears it.
 */
#include "app/Updates.h"

#include "app/LaunchArguments.h"
#include "backend/Configuration.h"
#include "backend/TestBuild.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace tavorn {

Updates &Updates::shared()
{
    // Built on the first call, which must come after the application object exists: that object
    // supplies the arguments and becomes the parent.
    static Updates *instance = [] {
        Options options;
        options.feed = QUrl(Configuration::main().string(Configuration::appcastURLKey).value_or(QString()));
        options.currentVersion = QCoreApplication::applicationVersion();
        options.testBuild = TestBuild::isActive();
        options.arguments = QCoreApplication::arguments();
        // Lives as long as the application object.
        return new Updates(std::move(options), UserDefaults::standard(), QCoreApplication::instance());
    }();
    return *instance;
}

Updates::Updates(Options options, UserDefaults &defaults, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_controller(std::make_unique<UpdaterController>(options.feed, options.currentVersion, this))
{
    // Set directly, without a signal, as nothing can be connected during construction.
    if (options.testBuild && options.arguments.contains(LaunchArguments::updateNotice))
        m_available = previewVersion;
    // A test build never looks for releases on its own.
    if (!options.testBuild)
        m_controller->startUpdater();
}

Updates::~Updates() = default;

void Updates::check()
{
    m_controller->checkForUpdates();
}

bool Updates::shouldHandleShowingScheduledUpdate(const AppcastItem &) const
{
    // True only for a stored "hidden"; a missing setting gives false.
    return m_defaults.string(u"sidebarMode"_s) == u"hidden"_s;
}

void Updates::willHandleShowingUpdate(bool handleShowing, const AppcastItem &update)
{
    setAvailable(handleShowing ? std::nullopt : std::optional<QString>(update.displayVersion));
}

void Updates::didReceiveUserAttention(const AppcastItem &)
{
    setAvailable(std::nullopt);
}

void Updates::willFinishUpdateSession()
{
    setAvailable(std::nullopt);
}

void Updates::setAvailable(const std::optional<QString> &version)
{
    // Clearing on attention and again at the session's end therefore signals only once.
    if (m_available == version)
        return;
    m_available = version;
    Q_EMIT availableChanged();
}

} // namespace tavorn
