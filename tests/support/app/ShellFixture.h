/*
 * Builds the whole application shell in its constructor: a started backend, a client configured
 * with its address and key, the state that owns the client, and a shown root view over that state.
 * A test calls start() to run the state's start to its end, then drives the current screen through
 * type() and click() and reads it back through screen() and text(). These helpers look widgets up
 * anew on each call, so they follow the view from one screen to the next.
 */
#pragma once

#include "BlockingWait.h"
#include "DevBackend.h"
#include "app/AppState.h"
#include "app/RootView.h"
#include "backend/SupabaseClient.h"
#include "platform/MemoryKeychain.h"
#include "platform/NetworkMonitor.h"
#include "platform/UserDefaults.h"
#include "ui/style/ThemeApplier.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// The window's root view on an AppState whose client talks to a local
// backend, as a person would see it: nobody is signed in yet.
struct ShellFixture
{
    // Declared before defaults, whose initializer takes its path from this directory.
    QTemporaryDir settingsDir;
    UserDefaults defaults{settingsDir.path() + u"/settings.json"_s};
    devbackend::DevBackend backend;
    MemoryKeychain keychain;
    ThemeApplier theme;
    std::unique_ptr<AppState> state;
    std::unique_ptr<RootView> root;
    QList<QUrl> opened;

    ShellFixture()
    {
        backend.setPasswordIterations(1000);
        if (!backend.start())
            throw std::runtime_error("the local backend did not start");
        const Configuration configuration(QJsonObject{{Configuration::supabaseURLKey, backend.baseUrl().toString()},
                                                      {Configuration::supabaseAnonKeyKey, backend.anonKey()}});
        state = std::make_unique<AppState>(SupabaseClient::create(configuration, keychain), Clock::system(), defaults,
                                           keychain);
        state->setNetworkMonitorFactory([] { return std::make_unique<ManualNetworkMonitor>(); });
        state->setURLOpener([this](const QUrl &url) { opened.append(url); });
        root = std::make_unique<RootView>(*state);
        root->resize(1000, 720);
        root->show();
    }

    ~ShellFixture()
    {
        // The view was built on *state, so it goes first. Both go here, while the opened list that
        // the URL opener appends to still exists; as the last member it would otherwise be
        // destroyed before them.
        root.reset();
        state.reset();
    }

    void start() { blockingWait(state->start()); }

    RootContent::Screen screen() const { return root->content().screen; }

    // A visible widget of the current screen by its object name.
    template <class T> T *find(const QString &name) const
    {
        // A name can also match a hidden widget, so the first visible match counts.
        for (T *candidate : root->screen()->findChildren<T *>(name)) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    void type(const QString &field, const QString &text) const
    {
        QLineEdit *edit = find<QLineEdit>(field);
        if (!edit)
            throw std::runtime_error("no such field");
        // Key clicks insert at the cursor, so text left in the field would mix with the new text.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    void click(const QString &button) const
    {
        QAbstractButton *found = find<QAbstractButton>(button);
        // QAbstractButton::click() does nothing on a disabled button, so without this check the
        // test would go on as if it had clicked.
        if (!found || !found->isEnabled())
            throw std::runtime_error("no such enabled button");
        found->click();
    }

    QString text(const QString &label) const
    {
        const QLabel *found = find<QLabel>(label);
        // A missing label and an empty one both read as an empty string.
        return found ? found->text() : QString();
    }
};

} // namespace tavorn::test
