#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace tavorn {

class SettingsFile;

// Typed settings under dotted keys ("pm.autoReview", "visit.<product>"),
// stored as JSON so booleans and numbers read back as themselves (QSettings'
// native format on Linux hands them back as text). Reads come from memory;
// the file is written by a thread of its own, and sync() waits for it.
class UserDefaults final : public QObject
{
    Q_OBJECT
public:
    // The application's store, in the user's configuration folder.
    static UserDefaults &standard();

    explicit UserDefaults(const QString &filePath, QObject *parent = nullptr);
    ~UserDefaults() override;

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;

    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<double> number(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    QStringList stringList(const QString &key) const;

    bool boolean(const QString &key, bool fallback) const { return boolean(key).value_or(fallback); }

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    QStringList keys() const;
    void clear();
    void sync();

    QString filePath() const;

Q_SIGNALS:
    void changed(const QString &key);

private:
    std::unique_ptr<SettingsFile> m_file;
};

} // namespace tavorn
