#pragma once

#include "app/Observed.h"
#include "model/BuildBrief.h"
#include "model/PageSummary.h"
#include "model/Service.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tavorn {

// What the signed-in window is asked to show: its sheets, alerts and the
// details panel. Whoever asks sets a request; the window's sheet table
// (ui/window/MainWindowSheets.cpp) shows it and clears it when the sheet
// closes. Owned by AppState and reached as `state.sheets()`.
class SheetRequests final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    TAVORN_OBSERVED(bool, showingSearch, setShowingSearch, false);
    TAVORN_OBSERVED(std::optional<BuildBrief>, buildBrief, setBuildBrief);
    TAVORN_OBSERVED(bool, showingRequestChange, setShowingRequestChange, false);
    TAVORN_OBSERVED(bool, showingAgentAccess, setShowingAgentAccess, false);
    TAVORN_OBSERVED(bool, showingAISettings, setShowingAISettings, false);
    TAVORN_OBSERVED(bool, showingInterview, setShowingInterview, false);
    TAVORN_OBSERVED(bool, showingDocumentWithAI, setShowingDocumentWithAI, false);
    TAVORN_OBSERVED(bool, showingDetails, setShowingDetails, true);
    // The last failure without a screen of its own ("Algo ha fallado").
    TAVORN_OBSERVED(std::optional<QString>, errorMessage, setErrorMessage);
    TAVORN_OBSERVED(std::optional<PageSummary>, pageToDelete, setPageToDelete);
    TAVORN_OBSERVED(bool, confirmSignOut, setConfirmSignOut, false);
    TAVORN_OBSERVED(std::optional<Service>, connecting, setConnecting);

Q_SIGNALS:
    void showingSearchChanged();
    void buildBriefChanged();
    void showingRequestChangeChanged();
    void showingAgentAccessChanged();
    void showingAISettingsChanged();
    void showingInterviewChanged();
    void showingDocumentWithAIChanged();
    void showingDetailsChanged();
    void errorMessageChanged();
    void pageToDeleteChanged();
    void confirmSignOutChanged();
    void connectingChanged();
};

} // namespace tavorn
