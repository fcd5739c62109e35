#pragma once

#include "model/PageSummary.h"

#include <QWidget>

class QLabel;

namespace tavorn {

class AppState;
class ElidedLabel;
class Spinner;
class StyledButton;

// The slim bar over a spec in design or build: it offers the build, follows
// a running one with "Parar", and links the pull request the last build of
// the spec left. It draws BuildBannerModel.
class BuildBanner final : public QWidget
{
    Q_OBJECT
public:
    BuildBanner(AppState &state, const PageSummary &page, QWidget *parent = nullptr);

    void setPage(const PageSummary &page);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    AppState &m_state;
    PageSummary m_page;
    Spinner *m_spinner = nullptr;
    ElidedLabel *m_step = nullptr;
    QLabel *m_heading = nullptr;
    ElidedLabel *m_note = nullptr;
    StyledButton *m_pr = nullptr;
    StyledButton *m_stop = nullptr;
    StyledButton *m_start = nullptr;
};

} // namespace tavorn
