/*
 * Shows either the stored link of the selected product or the form that makes one, and hands what
 * the user types or clicks to a MetricsSectionModel. The constructor builds both halves once, and
 * redraw then picks the visible one and copies the model's state into the widgets. Edits go to the
 * model, the model answers with changed(), and that signal leads back to redraw. The region and
 * project id fields exist only for services that use them, so their pointers may be null.
 */
#include "services/metrics/MetricsSection.h"

#include "app/AppState.h"
#include "platform/DetachedTask.h"
#include "platform/UserDefaults.h"
#include "services/connections/WarningLine.h"
#include "services/metrics/MetricsSectionModel.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/FieldReturn.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WholeHeight.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

// The model is a child of this widget and is destroyed with it. It is built before the body runs
// because the form asks it for its texts, addresses and needed fields.
MetricsSection::MetricsSection(AppState &state, Service service, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(new MetricsSectionModel(state, service, this))
{
    setObjectName(u"metricsSection"_s);
    auto *column = Box::column(this, 10);

    m_connected = new QWidget(this);
    m_connected->setObjectName(u"connected"_s);
    auto *connectedRow = Box::row(m_connected);
    connectedRow->addWidget(new SymbolView(u"checkmark.circle.fill"_s, 13, Theme::green, m_connected));
    m_connectedLabel = themedLabel(QString(), 13, QFont::Normal, Theme::green, m_connected);
    // The label comes from the settings, so any markup in it is shown as it is written and not
    // interpreted.
    m_connectedLabel->setTextFormat(Qt::PlainText);
    connectedRow->addWidget(m_connectedLabel, 1);
    auto *disconnect = new StyledButton(QuietButtonStyle(), u"Desconectar"_s, m_connected);
    disconnect->setObjectName(u"disconnect"_s);
    disconnect->setToolTip(u"Quitar la clave de este ordenador"_s);
    QObject::connect(disconnect, &StyledButton::clicked, this, [this] { m_model->disconnect(); });
    connectedRow->addWidget(disconnect);
    column->addWidget(m_connected);

    m_form = new QWidget(this);
    m_form->setObjectName(u"form"_s);
    auto *form = Box::column(m_form, 10);
    if (service == Service::posthog) {
        auto *regionRow = new QHBoxLayout;
        regionRow->addWidget(themedLabel(u"Región"_s, 13, QFont::Normal, Theme::text, m_form));
        m_region = new QComboBox(m_form);
        m_region->setObjectName(u"region"_s);
        const MetricsEndpoints &endpoints = m_model->endpoints();
        // The item's data is the host as the connection will store it. The slash is stripped the
        // same way as in MetricsEndpoints::isPostHogHost, which compares the exact text.
        m_region->addItem(u"Europa"_s, endpoints.postHogEU.toString(QUrl::StripTrailingSlash));
        m_region->addItem(u"Estados Unidos"_s, endpoints.postHogUS.toString(QUrl::StripTrailingSlash));
        // Connected after the items are added, because the first item added becomes the current
        // one and would already call setHost. Nothing is lost: the model starts on the same
        // European address.
        QObject::connect(m_region, &QComboBox::currentIndexChanged, this,
                         [this] { m_model->setHost(m_region->currentData().toString()); });
        regionRow->addWidget(m_region);
        regionRow->addStretch(1);
        form->addLayout(regionRow);
    }
    if (m_model->needsProjectID()) {
        m_projectID = new QLineEdit(m_form);
        m_projectID->setObjectName(u"projectID"_s);
        m_projectID->setPlaceholderText(m_model->projectIDLabel());
        // textEdited reports only the user's typing, not text set by code.
        QObject::connect(m_projectID, &QLineEdit::textEdited, m_model, &MetricsSectionModel::setProjectID);
        form->addWidget(m_projectID);
    }
    m_key = new QLineEdit(m_form);
    m_key->setObjectName(u"key"_s);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(m_model->keyPlaceholder());
    // Since setText does not emit textEdited, redraw can write the key field without sending the
    // text back to the model.
    QObject::connect(m_key, &QLineEdit::textEdited, m_model, &MetricsSectionModel::setKey);
    // Return takes the same path as the button, through connectKey.
    onFieldReturn(m_key, [this] { connectKey(); });
    form->addWidget(m_key);

    auto *actions = new QHBoxLayout;
    m_link = new StyledButton(LinkButtonStyle(), u"Crear la clave en "_s + service.name(), m_form);
    m_link->setObjectName(u"keyPage"_s);
    // The address is asked for at the click, so for PostHog it follows the region chosen by then.
    QObject::connect(m_link, &StyledButton::clicked, this, [this] { m_state.openURL(m_model->linkURL()); });
    actions->addWidget(m_link);
    actions->addStretch(1);
    m_spinner = new Spinner(16, m_form);
    actions->addWidget(m_spinner);
    m_connect = new StyledButton(QuietButtonStyle(), u"Conectar"_s, m_form);
    m_connect->setObjectName(u"connect"_s);
    m_connect->setToolTip(u"Comprobar la clave y conectar"_s);
    QObject::connect(m_connect, &StyledButton::clicked, this, &MetricsSection::connectKey);
    actions->addWidget(m_connect);
    form->addLayout(actions);
    m_error = new WarningLine(m_form);
    m_error->setObjectName(u"error"_s);
    form->addWidget(m_error);
    QLabel *note = themedLabel(u"La clave solo se guarda en el llavero de este ordenador: en otro ordenador habrá "
                               u"que conectarla otra vez."_s,
                               11, QFont::Normal, Theme::textFaint, m_form);
    note->setWordWrap(true);
    form->addWidget(note);
    column->addWidget(m_form);
    keepWholeHeight(m_form);

    // Besides the model's own changes, the selected product and the stored links decide what is
    // shown, so each of these sources leads to a redraw.
    QObject::connect(m_model, &MetricsSectionModel::changed, this, &MetricsSection::redraw);
    QObject::connect(&state, &AppState::selectedProductIDChanged, this, &MetricsSection::redraw);
    QObject::connect(&state, &AppState::storeProductsChanged, this, &MetricsSection::redraw);
    // Catches links stored or removed elsewhere. Other settings are passed over by their prefix,
    // the one MetricsConnection::key writes.
    QObject::connect(&state.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key.startsWith(u"metrics."_s))
            redraw();
    });
    // Sets the first visibility and texts. It has to come last, since redraw touches widgets from
    // both halves.
    redraw();
}

void MetricsSection::connectKey()
{
    // Checked here as well because the Return key does not depend on whether the button is
    // enabled.
    if (m_model->canConnect())
        startDetached(this, m_model->connect(), logFailure(u"conectar "_s + m_model->service().name()));
}

void MetricsSection::redraw()
{
    // One label decides both halves, so exactly one of them is shown: the link when there is a
    // label, the form when there is none.
    const std::optional<QString> label = m_model->connectedLabel();
    m_connected->setVisible(label.has_value());
    m_form->setVisible(!label);
    if (label)
        m_connectedLabel->setText(u"Conectado · "_s + *label);
    // While the user types, the texts already match and the field is left alone; setting it again
    // would move the cursor to the end. They differ when the model clears the key after a
    // successful connection, and the field is emptied here.
    if (m_key->text() != m_model->key())
        m_key->setText(m_model->key());
    m_connect->setEnabled(m_model->canConnect());
    m_spinner->setVisible(m_model->working());
    m_error->setMessage(m_model->error());
}

} // namespace tavorn
