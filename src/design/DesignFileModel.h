#pragma once

#include "design/FigmaRecords.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// What the screen of one linked Figma file shows, read from the state.
struct DesignFileModel
{
    enum class Content { connect, error, loading, grid, frame };

    QString title;
    QString subtitle;
    // A load of the file runs now: the bar shows a spinner.
    bool loading = false;
    Content content = Content::loading;
    // The failure of the last load: the notice's text without a file, the
    // line above the grid with one.
    std::optional<QString> error;
    // The frame shown large (content frame).
    std::optional<FigmaFrame> frame;

    static DesignFileModel of(const AppState &state, const QString &fileKey);
    // "<n> marcos · cambiado <when>[ por <who>]" of a loaded file.
    static QString subtitleOf(const FigmaFile &file, const std::optional<QString> &by, const QDateTime &now);
    static QString connectText();
    static QString cardHelp(const QString &frameName);
    static QString countHelp(int count);

    friend bool operator==(const DesignFileModel &, const DesignFileModel &) = default;
};

} // namespace tavorn
