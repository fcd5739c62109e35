#pragma once

// A file system of 64 KB of its own, mounted over a folder, that a test fills
// to the last block: what a full disk does to a write, for real. Mounting
// needs root (as the tests run here and in CI); mounted() says whether the
// system allowed it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>

namespace tavorn::test {

class FullDisk final
{
public:
    // `folder` must exist; what it holds is hidden while the disk is mounted.
    explicit FullDisk(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }

    // Takes every free block with one file.
    void fill() const
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) > 0) { }
    }
    // Gives the blocks back.
    void makeRoom() const { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return QFile::decodeName(m_folder) + QStringLiteral("/.filler"); }

    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace tavorn::test
