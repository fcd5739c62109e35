#include "design/SidebarDesign.h"

#include "app/AppState.h"
#include "design/DesignState.h"
#include "platform/Clock.h"
#include "platform/DetachedTask.h"
#include "services/connections/ServiceIcon.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/RowButtonStyle.h"
#include "ui/style/SectionPlusButton.h"
#include "ui/style/StatusDot.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/window/SidebarParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

using SidebarParts::blockHeader;
using SidebarParts::connectRow;
using SidebarParts::passive;
using SidebarParts::rowButton;

namespace {

// A rail cell: the selected fill, and a symbol or the Figma icon with the
// change dot over its bottom-trailing corner.
class RailCell final : public QWidget
{
public:
    RailCell(QString symbol, bool figma, bool dot, bool selected, QSize size, QWidget *parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_figma(figma), m_dot(dot), m_selected(selected)
    {
        setFixedSize(size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(rect()), 7, 7);
            painter.fillPath(fill, Theme::color(Theme::selected));
        }
        if (!m_figma) {
            const double side = Theme::s(13);
            Symbols::paint(painter, QRectF(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side), m_symbol,
                           Theme::color(Theme::textMuted));
            return;
        }
        const QRectF icon(7, 5, 22, 22);
        ServiceIcon::paint(painter, icon, Service::figma);
        if (!m_dot)
            return;
        const QRectF dot(icon.right() - 4 + 3, icon.bottom() - 4 + 3, 8, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::accent));
        painter.drawEllipse(dot);
        painter.setPen(QPen(Theme::color(Theme::window), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }

private:
    QString m_symbol;
    bool m_figma;
    bool m_dot;
    bool m_selected;
};

} // namespace

SidebarDesign::SidebarDesign(AppState &state, bool compact, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_compact(compact),
      m_refresh(this, [this] { refresh(); }),
      m_timer(state.clock().createTimer())
{
    setObjectName(compact ? u"sidebarDesignRail"_s : u"sidebarDesign"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &ClockTimer::timeout, this, &SidebarDesign::pass);
    const auto post = [this] { m_refresh.post(); };
    for (auto signal : {&AppState::selectedPageIDChanged, &AppState::screenChanged, &AppState::storeProductsChanged,
                        &AppState::storeChanged})
        connect(&state, signal, this, post);
    connect(&state, &AppState::selectedProductIDChanged, this, [this] {
        m_refresh.post();
        if (m_looping)
            restartLoop();
    });
    connect(&state.design(), &DesignState::designChanged, this, post);
    followTheme(this, [this] {
        m_restyled = true;
        m_refresh.post();
    });
    refresh();
}

SidebarDesign::~SidebarDesign() = default;

SidebarDesign::Face SidebarDesign::faceOf(const AppState &state)
{
    Face face;
    const std::optional<Product> product = state.selectedProduct();
    if (!product)
        return face;
    face.hasProduct = true;
    const bool noPage = !state.selectedPageID();
    const AppScreen screen = state.screen();
    face.sketchesSelected = noPage && screen == AppScreen::sketches();
    const DesignState &design = state.design();
    const auto files = design.design();
    for (const FigmaFileRef &ref : product->figmaFiles) {
        FileRow row;
        row.key = ref.key;
        row.name = ref.name;
        const auto found = files.constFind(ref.key);
        std::optional<QString> error;
        if (found != files.cend()) {
            if (found->file)
                row.frames = found->file->frames().size();
            error = found->error;
        }
        row.changed = design.changedSinceSeen(ref.key);
        row.dot = error || row.changed;
        if (error)
            row.help = ref.name + u": "_s + *error;
        else if (row.changed)
            row.help = ref.name + u": ha cambiado desde la última vez que lo miraste"_s;
        else
            row.help = ref.name;
        row.selected = noPage && screen == AppScreen::design(ref.key);
        face.files.append(row);
    }
    return face;
}

void SidebarDesign::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_looping && m_face.hasProduct)
        restartLoop();
}

void SidebarDesign::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_looping = false;
    ++m_loop;
    m_timer->stop();
}

void SidebarDesign::restartLoop()
{
    ++m_loop;
    m_timer->stop();
    m_loopProduct = m_state.selectedProductID();
    m_looping = m_loopProduct.has_value();
    if (m_looping)
        pass();
}

void SidebarDesign::pass()
{
    ++m_passes;
    const quint64 loop = m_loop;
    QPointer self(this);
    AppState &state = m_state;
    startDetached(
        this,
        [self, &state, loop]() -> QCoro::Task<void> {
            co_await state.design().loadAllDesign();
            if (self && self->m_looping && self->m_loop == loop)
                self->m_timer->start(std::chrono::seconds(reloadSeconds));
        },
        logFailure(u"leer los archivos de Figma"_s));
}

void SidebarDesign::refresh()
{
    m_refresh.done();
    Face next = faceOf(m_state);
    if (m_drawn && !m_restyled && next == m_face)
        return;
    const bool product = next.hasProduct;
    m_face = std::move(next);
    m_drawn = true;
    m_restyled = false;
    rebuild();
    if (product && !m_looping && isVisible())
        restartLoop();
    else if (!product && m_looping) {
        m_looping = false;
        ++m_loop;
        m_timer->stop();
    }
}

void SidebarDesign::rebuild()
{
    // The old rows go later: the click that showed a screen may still be
    // running inside one of them.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_face.hasProduct) {
        if (m_compact)
            buildCompact(column);
        else
            buildFull(column);
    }
    layout()->addWidget(m_content);
    update();
}

void SidebarDesign::paintEvent(QPaintEvent *)
{
    if (m_compact || !m_face.hasProduct)
        return;
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), Theme::color(Theme::border));
}

void SidebarDesign::buildFull(QVBoxLayout *column)
{
    AppState &state = m_state;
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(1);

    QHBoxLayout *headerRow = nullptr;
    QWidget *header = blockHeader(u"Diseño"_s, m_content, &headerRow);
    if (!m_face.files.isEmpty()) {
        auto *plus = new SectionPlusButton(
            u"Añadir otro archivo de Figma"_s, [&state] { state.setConnecting(Service::figma); }, header);
        plus->setObjectName(u"diseno.anadir"_s);
        headerRow->addWidget(plus);
    }
    column->addWidget(header);

    QHBoxLayout *content = nullptr;
    StyledButton *sketches = rowButton(m_face.sketchesSelected, m_content, &content);
    sketches->setObjectName(u"diseno.bocetos"_s);
    auto *pencil = passive(new SymbolView(u"pencil.and.scribble"_s, 12, Theme::textMuted, sketches));
    pencil->setFixedWidth(16);
    content->addWidget(pencil);
    content->addWidget(passive(SidebarParts::label(u"Bocetos"_s, 13, QFont::Normal, Theme::textBody, sketches)));
    content->addStretch(1);
    sketches->setToolTip(u"Bocetos de Tavorn hechos desde tus specs: todos juntos"_s);
    sketches->setAccessibleName(u"Bocetos"_s);
    connect(sketches, &QAbstractButton::clicked, &state, [&state] { state.show(AppScreen::sketches()); });
    column->addWidget(sketches);

    for (const FileRow &file : std::as_const(m_face.files)) {
        StyledButton *row = rowButton(file.selected, m_content, &content);
        row->setObjectName(u"diseno.archivo"_s);
        content->addWidget(passive(new ServiceIcon(Service::figma, 16, row)));
        auto *name = passive(new ElidedLabel(file.name, row));
        followTheme(name, [name] {
            name->setFont(Theme::font(13));
            SidebarParts::setTextColour(name, Theme::textBody);
        });
        content->addWidget(name, 1);
        content->addSpacing(4);
        if (file.frames) {
            content->addWidget(
                passive(SidebarParts::label(QString::number(*file.frames), 12, QFont::Normal, Theme::textFaint, row)));
        }
        if (file.dot)
            content->addWidget(passive(new StatusDot(7, Theme::accent, row)));
        row->setToolTip(plainToolTip(file.help));
        row->setAccessibleName(u"Diseño: "_s + file.name);
        const QString key = file.key;
        connect(row, &QAbstractButton::clicked, &state, [&state, key] { state.show(AppScreen::design(key)); });
        column->addWidget(row);
    }
    if (m_face.files.isEmpty()) {
        StyledButton *row = connectRow(false, u"Conectar Figma"_s,
                                       u"Conectar archivos de Figma para ver sus marcos y comentarlos"_s, m_content);
        row->setObjectName(u"diseno.conectar"_s);
        connect(row, &QAbstractButton::clicked, &state, [&state] { state.setConnecting(Service::figma); });
        column->addWidget(row);
    }
}

void SidebarDesign::buildCompact(QVBoxLayout *column)
{
    AppState &state = m_state;
    column->setSpacing(4);
    const auto cell = [this](QWidget *face, const QString &name, const QString &help) {
        auto *button = new StyledButton(HoverButtonStyle(), QString(), m_content);
        button->setObjectName(name);
        button->setFixedSize(face->size());
        face->setParent(button);
        auto *layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(face);
        button->setToolTip(plainToolTip(help));
        return button;
    };
    StyledButton *sketches
        = cell(new RailCell(u"pencil.and.scribble"_s, false, false, m_face.sketchesSelected, QSize(36, 32), nullptr),
               u"diseno.bocetos"_s, u"Bocetos"_s);
    sketches->setAccessibleName(u"Bocetos"_s);
    connect(sketches, &QAbstractButton::clicked, &state, [&state] { state.show(AppScreen::sketches()); });
    column->addWidget(sketches, 0, Qt::AlignHCenter);
    for (const FileRow &file : std::as_const(m_face.files)) {
        StyledButton *button = cell(new RailCell(QString(), true, file.changed, file.selected, QSize(36, 32), nullptr),
                                    u"diseno.archivo"_s, file.help);
        button->setAccessibleName(u"Diseño: "_s + file.name);
        const QString key = file.key;
        connect(button, &QAbstractButton::clicked, &state, [&state, key] { state.show(AppScreen::design(key)); });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    const QString addHelp = m_face.files.isEmpty() ? u"Conectar Figma"_s : u"Añadir un archivo de Figma"_s;
    auto *plusFace = new QWidget;
    plusFace->setFixedSize(36, 28);
    auto *plusLayout = new QHBoxLayout(plusFace);
    plusLayout->setContentsMargins(0, 0, 0, 0);
    plusLayout->addWidget(passive(new SymbolView(u"plus"_s, 12, Theme::textMuted, plusFace)), 0, Qt::AlignCenter);
    plusFace->setAttribute(Qt::WA_TransparentForMouseEvents);
    StyledButton *plus = cell(plusFace, u"diseno.anadir"_s, addHelp);
    plus->setAccessibleName(addHelp);
    connect(plus, &QAbstractButton::clicked, &state, [&state] { state.setConnecting(Service::figma); });
    column->addWidget(plus, 0, Qt::AlignHCenter);
}

} // namespace tavorn
