#pragma once

#include "ui/style/SidebarBlock.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace tavorn {

class AppState;
class ClockTimer;

// The sidebar's "Diseño" block for the selected product: the sketches, one
// row per linked Figma file (its frame count and a dot when it changed or
// failed) and a way to link files; `compact` is its icon-rail form. While
// on screen it loads the product's files at once and every 300 s (each
// skipped while fresh). Figma's names and failures are plain text.
class SidebarDesign final : public SidebarBlock
{
    Q_OBJECT
public:
    static constexpr int reloadSeconds = 300;

    struct FileRow
    {
        QString key;
        QString name;
        // Frames of the loaded file; none before a load worked.
        std::optional<qsizetype> frames;
        // The full layout's dot: a failed load or a change.
        bool dot = false;
        // The rail's dot: a change only.
        bool changed = false;
        QString help;
        bool selected = false;
        friend bool operator==(const FileRow &, const FileRow &) = default;
    };
    struct Face
    {
        bool hasProduct = false;
        bool sketchesSelected = false;
        QList<FileRow> files;
        friend bool operator==(const Face &, const Face &) = default;
    };

    SidebarDesign(AppState &state, bool compact, QWidget *parent = nullptr);
    ~SidebarDesign() override;

    static Face faceOf(const AppState &state);
    const Face &face() const { return m_face; }
    // Reload passes started (tests).
    int passes() const { return m_passes; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool takeFace() override;
    bool hasRows() const override { return m_face.hasProduct; }
    void buildFull(QVBoxLayout *column) override;
    void buildCompact(QVBoxLayout *column) override;
    void rebuilt() override;

private:
    void restartLoop();
    void stopLoop();
    void pass();

    AppState &m_state;
    Face m_face;
    std::unique_ptr<ClockTimer> m_timer;
    // Raised when the loop restarts or stops: a pass of an older loop
    // schedules nothing.
    quint64 m_loop = 0;
    bool m_looping = false;
    std::optional<QUuid> m_loopProduct;
    int m_passes = 0;
};

} // namespace tavorn
