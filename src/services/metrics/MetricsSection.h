#pragma once

#include "model/Service.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tavorn {

class AppState;
class MetricsSectionModel;
class Spinner;
class StyledButton;
class WarningLine;

// The part of a metrics service's connection sheet that links it to the
// selected product on this computer: the stored link with "Desconectar",
// or the form (region, project id, hidden key, where to make the key) whose
// "Conectar" checks the key with the service and stores it.
class MetricsSection final : public QWidget
{
    Q_OBJECT
public:
    MetricsSection(AppState &state, Service service, QWidget *parent = nullptr);

    MetricsSectionModel &model() const { return *m_model; }

private:
    void redraw();
    void connectKey();

    AppState &m_state;
    MetricsSectionModel *m_model;
    QWidget *m_connected;
    QLabel *m_connectedLabel;
    QWidget *m_form;
    QComboBox *m_region = nullptr;
    QLineEdit *m_projectID = nullptr;
    QLineEdit *m_key;
    StyledButton *m_link;
    Spinner *m_spinner;
    StyledButton *m_connect;
    WarningLine *m_error;
};

} // namespace tavorn
