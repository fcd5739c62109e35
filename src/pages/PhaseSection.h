#pragma once

#include "pages/PhaseSectionModel.h"

#include <QUuid>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace tavorn {

class AppState;
class StyledButton;
class WrappedText;

// The six capsules of the spec phases, each a click target 6 points larger
// than itself on every side: a click moves the spec to that phase.
class PhaseCapsules final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int capsuleHeight = 5;
    static constexpr int reach = 6;
    static constexpr int gap = 3;

    explicit PhaseCapsules(QWidget *parent = nullptr);
    void setCapsules(const QList<PhaseSectionModel::Capsule> &capsules);
    const QList<PhaseSectionModel::Capsule> &capsules() const { return m_capsules; }
    QRect capsuleRect(int index) const;
    // The capsule whose enlarged area holds the point, the nearest one where
    // two overlap; -1 for none.
    int capsuleAt(const QPoint &point) const;
    QSize sizeHint() const override { return {120, capsuleHeight + 2 * reach}; }

Q_SIGNALS:
    void chosen(PageStatus phase);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<PhaseSectionModel::Capsule> m_capsules;
};

// Where a spec stands among the phases, what Tavorn does there, what the
// spec needs to move on, and the moves themselves.
class PhaseSection final : public QWidget
{
    Q_OBJECT

public:
    PhaseSection(AppState &state, const QUuid &pageID, QWidget *parent = nullptr);
    void setStatus(PageStatus status);

    const PhaseSectionModel &model() const { return m_model; }
    PhaseCapsules *capsules() const { return m_capsules; }
    StyledButton *nextButton() const { return m_next; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();
    void fitRow();
    void paintLabel();

    AppState &m_state;
    QUuid m_pageID;
    std::optional<PhaseSectionModel> m_shown;
    PhaseSectionModel m_model;
    PhaseCapsules *m_capsules;
    QLabel *m_label;
    QBoxLayout *m_row = nullptr;
    StyledButton *m_next;
    WrappedText *m_role;
    WrappedText *m_exit;
    QWidget *m_exitGap;
};

} // namespace tavorn
