#include "SketchWebView.h"
#include "app/AppLog.h"
#include "ui/style/BoxLayouts.h"

#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using NewView = SketchWebView *(*)(QWidget *parent);

// The engine's module sits beside this library, in the build folder as once
// installed.
QString modulePath()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&SketchWebView::create), &info) == 0 || !info.dli_fname)
        return QStringLiteral(TAVORN_WEBVIEWS_MODULE);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' + TAVORN_WEBVIEWS_MODULE;
}

QtMessageHandler handlerBeforeLoad = nullptr;

// Loaded once the application runs, the engine's library warns that it
// should have been loaded before: what it would have set up then, the
// module sets up before the first page (WebEngineStart::prepare).
void withoutLateLoadWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(u"Qt WebEngine seems to be initialized from a plugin"_s))
        return;
    if (handlerBeforeLoad)
        handlerBeforeLoad(type, context, message);
}

NewView loadModule()
{
    QLibrary module(modulePath());
    module.setLoadHints(QLibrary::PreventUnloadHint);
    handlerBeforeLoad = qInstallMessageHandler(withoutLateLoadWarning);
    const bool loaded = module.load();
    qInstallMessageHandler(handlerBeforeLoad);
    if (!loaded) {
        qCWarning(appLog, "Tavorn: no se ha podido cargar el motor web: %s", qPrintable(module.errorString()));
        return nullptr;
    }
    return reinterpret_cast<NewView>(module.resolve("tavornNewSketchWebView"));
}

// Where the engine's module is missing: the failure said, nothing else.
class UnavailableSketchView final : public SketchWebView
{
public:
    explicit UnavailableSketchView(QWidget *parent) : SketchWebView(parent)
    {
        Box::column(this)->addWidget(failureLabel(this));
    }

    void setContent(const SketchWebContent &) override { }
    void setOnClick(std::function<void(QPointF)>) override { }
    void setScrollBarsShown(bool) override { }
    bool showsFailure() const override { return true; }
};

} // namespace

SketchWebView *SketchWebView::create(QWidget *parent)
{
    static const NewView newView = loadModule();
    if (!newView)
        return new UnavailableSketchView(parent);
    return newView(parent);
}

QLabel *SketchWebView::failureLabel(QWidget *parent)
{
    QLabel *label
        = themedLabel(u"No se puede mostrar este boceto aquí."_s, 12, QFont::Normal, Theme::textMuted, parent);
    label->setObjectName(u"sketchFailure"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace tavorn
