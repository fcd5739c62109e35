#pragma once

#include "ai/PMJob.h"
#include "app/SyncStatus.h"
#include "model/ColorPair.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace tavorn {

class ElidedLabel;

class AppState;
class StatusDot;
class StyledButton;

// What the sync indicator shows in one state.
struct SyncStatusLook
{
    QString text;
    ColorPair dot;
    QString tooltip;
    // A sync under way cannot be asked for again.
    bool enabled = true;

    friend bool operator==(const SyncStatusLook &, const SyncStatusLook &) = default;
};

// A running AI job takes over the text and the dot; the tooltip tells the
// sync state alone. The rail's dot (compact) repeats the text in its tooltip.
SyncStatusLook syncStatusLook(const SyncStatus &status, int pendingCount, const std::optional<PMJob> &job,
                              bool compact);

// The sync indicator: a dot with a one-line state text in the sidebar footer,
// the dot alone on the icon rail. A click syncs now.
//
// It places its button itself, at once when the text changes, so that a
// save, which changes the text, lays out and paints the button once, with
// the text whole and not first cut to the old width.
class SyncStatusView final : public QWidget
{
    Q_OBJECT
public:
    SyncStatusView(AppState &state, bool compact, QWidget *parent = nullptr);

    SyncStatusLook look() const { return m_look; }
    StyledButton *button() const { return m_button; }

    // The button's.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void updateToolTip();
    void placeButton();

    AppState &m_state;
    bool m_compact;
    SyncStatusLook m_look;
    StyledButton *m_button;
    StatusDot *m_dot;
    ElidedLabel *m_text = nullptr;
    // What the parent's layout was last told.
    QSize m_hint;
};

} // namespace tavorn
