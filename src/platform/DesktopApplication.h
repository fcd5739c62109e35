#pragma once

#include <QString>

#include <optional>

namespace tavorn {

// An application installed on the desktop: a desktop entry the system's
// application index lists (XDG data folders, "applications/").
class DesktopApplication
{
public:
    // The first visible entry whose name (its Name key, untranslated) is
    // exactly `name`.
    static std::optional<DesktopApplication> named(const QString &name);

    // The entry's id, such as "figma-linux.desktop".
    QString id() const { return m_id; }
    // Starts it with no file, as its entry says; false when it could not.
    bool launch() const;

private:
    explicit DesktopApplication(QString id) : m_id(std::move(id)) { }

    QString m_id;
};

} // namespace tavorn
