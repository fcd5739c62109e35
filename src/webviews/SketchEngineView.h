#pragma once

#include "sketches/SketchWebView.h"

#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QWebEngineView;

namespace tavorn {

class SketchProfile;
class SketchWebPage;

// The sketch view on the web engine: its scripts off and every navigation
// but its own load refused.
class SketchEngineView final : public SketchWebView
{
    Q_OBJECT
public:
    explicit SketchEngineView(QWidget *parent = nullptr);
    ~SketchEngineView() override;

    void setContent(const SketchWebContent &content) override;
    void setOnClick(std::function<void(QPointF)> onClick) override;
    void setScrollBarsShown(bool shown) override;
    bool showsFailure() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Document { loading, shown, failed };

    // Loads the page with the wanted pins.
    void load();
    // Puts the wanted pins in the document shown; a document where that
    // cannot be done is loaded anew.
    void placePins();
    void loadFinished(bool ok);
    void clicked(QPointF location);
    bool zoomEvent(QEvent *event);
    void zoomBy(double factor);

    // The engine could not show the document (its renderer ended, or the
    // document did not load): the view says so in its place.
    void showFailure();

    // Released after the page, which the web view owns, is gone.
    std::shared_ptr<SketchProfile> m_profile;
    QWebEngineView *m_web;
    SketchWebPage *m_page;
    QLabel *m_failure;
    bool m_interactive = true;
    // The last page handed to the web engine, the pins it is to show and
    // those it shows or is showing once its load ends.
    QString m_loaded;
    QString m_pins;
    QString m_placedPins;
    Document m_document = Document::loading;
    bool m_ending = false;
    // The scroll offset, in document pixels, to put back when the load ends.
    std::optional<QPointF> m_restore;
    std::function<void(QPointF)> m_onClick;
    std::optional<QPointF> m_pressedAt;
};

} // namespace tavorn
