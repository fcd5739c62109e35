#pragma once

#include "model/ColorPair.h"
#include "platform/PostedCall.h"
#include "pm/PMInsight.h"
#include "pm/PMInsightsCardModel.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tavorn {

class AppState;
class InsightCarousel;
class PMJobRow;
class Popover;
class StyledButton;

// "Lo más importante ahora" on the product home: what the AI product manager
// has left for the maker (open insights in a carousel, the running or failed
// job, the analyses' reports) and the buttons that set it to work. The
// insights it showed count as seen once it leaves the screen.
class PMInsightsCard final : public QWidget
{
    Q_OBJECT
public:
    explicit PMInsightsCard(AppState &state, QWidget *parent = nullptr);
    ~PMInsightsCard() override;

    // "Seguridad", "Urgente", "Propuesta" or "Revisión".
    static QString label(const PMInsight &insight);
    static QString label(const QString &kind);
    // Red for a security or urgent insight, blue for an idea, else the accent.
    static ColorPair color(const PMInsight &insight);
    static ColorPair color(const QString &kind);

    const PMInsightsCardModel &shown() const { return m_shown; }
    std::optional<QUuid> current() const { return m_current; }
    InsightCarousel *carousel() const { return m_carousel; }
    // Goes one insight back or forward, as the arrows do.
    void step(int delta);
    // Opens the list of analyses under "Analizar".
    Popover *showAnalyses();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void markSeen();
    void setCurrent(int index);
    QWidget *header();
    QWidget *connectPrompt(const PMInsightsCardModel::ConnectPrompt &prompt);
    QWidget *navigation();
    QWidget *reports();
    QWidget *reportRow(const PMInsightsCardModel::Report &report, QWidget *parent);
    void updateNavigation();
    void updateJobRow();

    AppState &m_state;
    PostedCall m_refresh;
    PMInsightsCardModel m_shown;
    bool m_built = false;
    // The insight the carousel is at; none until the maker moves it.
    std::optional<QUuid> m_current;
    // Seen insights are marked once per stay on the screen.
    bool m_onScreen = false;

    QVBoxLayout *m_column;
    QWidget *m_top = nullptr;
    PMJobRow *m_jobRow = nullptr;
    QWidget *m_carouselBlock = nullptr;
    InsightCarousel *m_carousel = nullptr;
    StyledButton *m_previous = nullptr;
    StyledButton *m_next = nullptr;
    QLabel *m_position = nullptr;
    QWidget *m_reports = nullptr;
    StyledButton *m_analyze = nullptr;
};

} // namespace tavorn
