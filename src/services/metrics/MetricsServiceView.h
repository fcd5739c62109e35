#pragma once

#include "platform/PostedCall.h"
#include "services/metrics/MetricsServiceModel.h"

#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace tavorn {

class AppState;
class StyledButton;

// The production screen of a metrics service for the selected product:
// PostHog's people per week, their chart and the product's own events, or a
// payments service's MRR and figures, and for every one the decisions that
// can be measured. Unlinked, it offers the service's card. Shown, and for
// each product selected while shown, it asks for a load (reused for 600 s).
class MetricsServiceView final : public QWidget
{
    Q_OBJECT
public:
    MetricsServiceView(AppState &state, Service service, QWidget *parent = nullptr);

    Service service() const { return m_service; }
    const MetricsServiceModel &shown() const { return m_shown; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void load();
    void rebuild(const MetricsServiceModel &model);
    QWidget *header(const MetricsServiceModel &model, QWidget *parent) const;
    QWidget *analytics(const MetricsServiceModel &model, QWidget *parent) const;
    QWidget *payments(const MetricsServiceModel &model, QWidget *parent) const;
    QWidget *decisions(const MetricsServiceModel &model, QWidget *parent) const;

    AppState &m_state;
    Service m_service;
    PostedCall m_refresh;
    MetricsServiceModel m_shown;
    bool m_built = false;
    QWidget *m_spinner;
    StyledButton *m_update;
    StyledButton *m_settings;
    QScrollArea *m_scroll;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnHolder;
};

} // namespace tavorn
