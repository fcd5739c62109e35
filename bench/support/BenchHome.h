#pragma once

// A benchmark's own home: the data, settings and cache folders
// (XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME) in a temporary folder removed at the end, and a window
// platform (offscreen unless QT_QPA_PLATFORM names one). Made before the
// application.
#include <QString>
#include <QTemporaryDir>

namespace tavorn::bench {

class BenchHome
{
public:
    explicit BenchHome(const char *platform = "offscreen");

    QString path() const { return m_folder.path(); }
    // The settings file of the benchmark's UserDefaults.
    QString settingsFile() const;

private:
    QTemporaryDir m_folder;
};

} // namespace tavorn::bench
