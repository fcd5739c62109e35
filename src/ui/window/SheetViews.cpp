#include "ui/window/SheetViews.h"

#include "app/AppState.h"
#include "pages/PageSearch.h"
#include "ui/style/PlaceholderView.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/window/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QLabel>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tavorn {

namespace {

// A sheet standing in for one not built yet: what it will hold, and a
// button that closes it.
class PlaceholderSheet final : public QWidget
{
public:
    PlaceholderSheet(const QString &title, const QString &text, std::function<void()> onClose = {})
    {
        setFixedWidth(480);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(16);
        auto *heading = new QLabel(title, this);
        heading->setTextFormat(Qt::PlainText);
        followTheme(heading, [heading] {
            heading->setFont(Theme::font(Theme::TextStyle::title3, QFont::DemiBold));
            QPalette palette = heading->palette();
            palette.setColor(QPalette::WindowText, Theme::color(Theme::textStrong));
            heading->setPalette(palette);
        });
        column->addWidget(heading);
        auto *body = new PlaceholderView(title, text, false, this);
        body->setMinimumHeight(90);
        column->addWidget(body);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *close = new StyledButton(QuietButtonStyle(), QStringLiteral("Cerrar"), this);
        row->addWidget(close);
        column->addLayout(row);
        QObject::connect(close, &QAbstractButton::clicked, this, [this, onClose = std::move(onClose)] {
            if (onClose)
                onClose();
            else
                dismissSheet(this);
        });
    }
};

// The new-product sheet's frame: 32 points of room on a panel background,
// 720 points wide.
class PanelSheet final : public QWidget
{
public:
    explicit PanelSheet(QWidget *content)
    {
        setFixedWidth(720);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(32, 32, 32, 32);
        content->setParent(this);
        column->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::color(Theme::panel));
    }
};

} // namespace

namespace SheetViews {

QWidget *newProduct(AppState &, std::function<void()> onDone)
{
    auto *form = new PlaceholderSheet(QStringLiteral("Nuevo producto"),
                                      QStringLiteral("Aquí irá el formulario para crear un producto nuevo: su nombre, "
                                                     "su emoji y cómo quieres empezarlo."),
                                      std::move(onDone));
    form->setMinimumWidth(0);
    form->setMaximumWidth(QWIDGETSIZE_MAX);
    return new PanelSheet(form);
}

QWidget *service(AppState &, Service service)
{
    return new PlaceholderSheet(
        QStringLiteral("Conectar %1").arg(service.rawValue()),
        QStringLiteral("Aquí irá la conexión de %1 en dos pasos: la cuenta y el proyecto de este producto.")
            .arg(service.rawValue()));
}

QWidget *agentAccess(AppState &)
{
    return new PlaceholderSheet(QStringLiteral("Conectar otra IA"),
                                QStringLiteral("Aquí irá cómo conectar Claude, Cursor u otra IA a las páginas de este "
                                               "producto, con su acceso."));
}

QWidget *aiSettings(AppState &)
{
    return new PlaceholderSheet(QStringLiteral("Ajustes de IA"),
                                QStringLiteral("Aquí irán los ajustes de la IA: Claude Code, tu plan y la clave de "
                                               "la API con su límite mensual."));
}

QWidget *build(AppState &, const BuildBrief &)
{
    return new PlaceholderSheet(QStringLiteral("Construir"),
                                QStringLiteral("Aquí irá la construcción de esta spec con Claude Code en una rama "
                                               "aparte."));
}

QWidget *interview(AppState &)
{
    return new PlaceholderSheet(QStringLiteral("Entrevista de la idea"),
                                QStringLiteral("Aquí irá la entrevista en la que Tavorn te pregunta por tu idea nueva."));
}

QWidget *requestChange(AppState &)
{
    return new PlaceholderSheet(QStringLiteral("Pedir un cambio"),
                                QStringLiteral("Aquí irá el formulario para pedir un cambio pequeño que Claude Code "
                                               "construye en una rama aparte."));
}

QWidget *documentWithAI(AppState &)
{
    return new PlaceholderSheet(QStringLiteral("Documentar con otra IA"),
                                QStringLiteral("Aquí irán los pasos para documentar este producto con otra IA, "
                                               "viendo llegar sus páginas."));
}

QWidget *pageSearch(AppState &state, const QString &title, std::function<QList<PageSummary>()> pages,
                    std::function<void(const PageSummary &)> onSelect, std::function<void()> onCancel)
{
    auto *search = new PageSearch(title, pages(), std::move(onSelect), std::move(onCancel));
    QObject::connect(&state, &AppState::storePagesChanged, search,
                     [search, pages = std::move(pages)] { search->setPages(pages()); });
    return search;
}

} // namespace SheetViews

} // namespace tavorn
