#pragma once

#include "design/DesignState.h"
#include "platform/PostedCall.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;

namespace tavorn {

class AppState;

// The "Diseño" block of a page's details panel: the frames of the selected
// product's linked Figma files whose names cite the page's code, two to a
// row; a tile opens its frame large on its file's screen. Hidden without a
// product or without linked files; while shown it loads those files.
class DesignPanelSection final : public QWidget
{
    Q_OBJECT
public:
    DesignPanelSection(AppState &state, const QString &code, QWidget *parent = nullptr);

    const QString &code() const { return m_code; }
    void setCode(const QString &code);
    const QList<DesignState::FrameCitation> &frames() const { return m_frames; }

    // Whether the block is there at all.
    static bool isPresent(const AppState &state);
    // The text without a citing frame.
    static QString emptyText(const QString &code);
    static QString tileHelp(const DesignState::FrameCitation &citation);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    void load();
    void open(const DesignState::FrameCitation &citation);

    AppState &m_state;
    QString m_code;
    PostedCall m_redraw;
    QList<DesignState::FrameCitation> m_frames;
    bool m_drawn = false;
    QHash<QString, QUrl> m_pictures; // "<key>\n<frame>" → the picture drawn
    std::optional<QUuid> m_loadedFor;
    QWidget *m_tiles = nullptr;
    QGridLayout *m_grid = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace tavorn
