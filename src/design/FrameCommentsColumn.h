#pragma once

#include "design/FrameCommentsModel.h"

#include <QHash>
#include <QPropertyAnimation>
#include <QWidget>

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavorn {

class AppState;
class FrameComposer;
class FrameDetailModel;
class ThreadView;

// The right-hand column of a frame shown large: "Comentarios" with the
// "Resueltos" switch while the frame has a resolved thread, its threads
// with the pins' numbers (a click selects one, and selecting a pin brings
// its thread to the middle), and the composer.
class FrameCommentsColumn final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int width = 300;

    FrameCommentsColumn(AppState &state, FrameDetailModel &model, QWidget *parent = nullptr);

    QCheckBox *resolvedToggle() const { return m_resolved; }
    // The threads shown, by root comment id.
    const QHash<QString, ThreadView *> &threads() const { return m_threads; }
    QScrollArea *list() const { return m_list; }
    FrameComposer *composer() const { return m_composer; }

    void redraw();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildThreads(const FrameCommentsModel &comments);
    void centreHighlighted();

    AppState &m_state;
    FrameDetailModel &m_model;
    QCheckBox *m_resolved;
    QScrollArea *m_list;
    QWidget *m_listContent;
    QVBoxLayout *m_listColumn;
    QLabel *m_empty;
    QHash<QString, ThreadView *> m_threads;
    FrameComposer *m_composer;
    // What the threads were last built from.
    QList<DesignState::Thread> m_builtFrom;
    QHash<QString, int> m_builtNumbers;
    std::optional<QString> m_builtHighlight;
    QPropertyAnimation m_scroll;
};

} // namespace tavorn
