/*
 * Lets the user choose, drop or remove a product's logo and previews the result in a badge. The
 * file dialog and the drop both read through localImage(), and every new choice passes through
 * setNewLogo(), which stores it, refreshes the controls and emits newLogoChanged. Nothing is
 * uploaded or saved here; the choice stays a PendingLogo. Drag events on the badge's frame arrive
 * through an event filter, and their state is shared with the highlight by reference.
 */
#include "ui/product/ProductLogoField.h"

#include "backend/LogoImage.h"
#include "ui/product/ProductBadge.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr double badgeSide = 52;
constexpr double highlightRadius = 14;

// The drop highlight, laid over the badge.
class DropHighlight final : public QWidget
{
public:
    // Keeps a reference to the owner's flag, not a copy, so it follows every change without a
    // setter. The flag must therefore live as long as this widget paints, and whoever changes it
    // must ask for the repaint.
    DropHighlight(const bool &dropping, QWidget *parent) : QWidget(parent), m_dropping(dropping)
    {
        // The highlight covers the whole badge, so mouse events have to pass through it to the
        // frame below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_dropping)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::color(Theme::accent), 2));
        // The pen is 2 wide, so the path moves in by 1 and its radius drops from 14 to 13, which
        // keeps the outer edge of the stroke on the widget's border.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), highlightRadius - 1, highlightRadius - 1);
    }

private:
    const bool &m_dropping;
};

} // namespace

ProductLogoFieldLook ProductLogoFieldLook::of(const PendingLogo &newLogo, const std::optional<QString> &savedLogo)
{
    ProductLogoFieldLook look;
    // One question decides all the texts and the remove button. With a saved logo and no change a
    // logo is shown, so the label offers to change it; after a removal none is shown, the label
    // offers an upload and the remove button goes away.
    look.logoShown = newLogo.showsLogo(savedLogo.has_value());
    look.uploadLabel = look.logoShown ? u"Cambiar logo…"_s : u"Subir logo…"_s;
    look.showsRemove = look.logoShown;
    look.caption = look.logoShown ? u"Se recorta en cuadrado."_s : u"Si no subes uno, se usa la inicial del nombre."_s;
    return look;
}

ProductLogoField::ProductLogoField(const QString &name, const QString &icon, const std::optional<QString> &savedLogo,
                                   QWidget *parent)
    : QWidget(parent), m_name(name), m_icon(icon), m_savedLogo(savedLogo)
{
    auto *row = Box::row(this, 14);

    m_badgeFrame = new QWidget(this);
    m_badgeFrame->setFixedSize(int(badgeSide), int(badgeSide));
    m_badgeFrame->setAcceptDrops(true);
    m_badgeFrame->setToolTip(u"Arrastra aquí una imagen para usarla como logo"_s);
    // The frame is a plain QWidget, so its drag and drop events are handled in eventFilter()
    // instead of in a subclass.
    m_badgeFrame->installEventFilter(this);
    m_badge = new ProductBadge(icon, name, savedLogo, std::nullopt, badgeSide, m_badgeFrame);
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *highlight = new DropHighlight(m_dropping, m_badgeFrame);
    highlight->setFixedSize(m_badgeFrame->size());
    // Keeps the highlight above the badge, its sibling in the same frame.
    highlight->raise();
    row->addWidget(m_badgeFrame, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_upload = new QPushButton(this);
    m_upload->setToolTip(u"Usa una imagen tuya (PNG, JPEG, SVG…); se recorta en cuadrado"_s);
    connect(m_upload, &QPushButton::clicked, this, &ProductLogoField::choose);
    m_remove = new QPushButton(u"Quitar"_s, this);
    m_remove->setToolTip(u"Vuelve a la inicial del nombre"_s);
    connect(m_remove, &QPushButton::clicked, this, [this] { setNewLogo(PendingLogo::remove()); });
    buttons->addWidget(m_upload);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_caption = new QLabel(this);
    m_caption->setTextFormat(Qt::PlainText);
    followTheme(m_caption, [this] {
        m_caption->setFont(Theme::font(12));
        QPalette palette = m_caption->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textFaint));
        m_caption->setPalette(palette);
    });
    column->addWidget(m_caption);
    row->addLayout(column, 1);
    // The upload button and the caption are created without text; this first call fills them and
    // sets whether the remove button shows.
    refresh();
}

void ProductLogoField::setName(const QString &name)
{
    m_name = name;
    refresh();
}

void ProductLogoField::setIcon(const QString &icon)
{
    m_icon = icon;
    refresh();
}

void ProductLogoField::setNewLogo(const PendingLogo &newLogo)
{
    // Stops a repeated choice from emitting a signal. Images are compared by cache key and not by
    // pixels, so two equal pictures with separate data still count as a change, while a second
    // removal does not.
    if (m_newLogo == newLogo)
        return;
    m_newLogo = newLogo;
    refresh();
    Q_EMIT newLogoChanged();
}

void ProductLogoField::refresh()
{
    const bool noChange = m_newLogo.isNoChange();
    const bool hasImage = m_newLogo.type() == PendingLogo::Case::image;
    // Hands the badge at most one source. No change passes the saved address, a new image passes
    // only the preview, and a removal passes neither, so the badge falls back to the emoji or the
    // initial.
    m_badge->setContent(m_icon, m_name, noChange ? m_savedLogo : std::nullopt,
                        hasImage ? std::optional<QImage>(m_newLogo.newImage()) : std::nullopt);
    const ProductLogoFieldLook look = ProductLogoFieldLook::of(m_newLogo, m_savedLogo);
    m_upload->setText(look.uploadLabel);
    m_remove->setVisible(look.showsRemove);
    m_caption->setText(look.caption);
}

std::optional<QImage> ProductLogoField::localImage(const QUrl &address)
{
    if (!address.isLocalFile())
        return std::nullopt;
    const QString path = address.toLocalFile();
    const QFileInfo info(path);
    // Rejects folders, missing files and anything above the size limit before a byte is read. A
    // file of exactly maxBytes is still accepted.
    if (!info.isFile() || info.size() > LogoImage::maxBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return LogoImage::decode(file.readAll());
}

bool ProductLogoField::dropAddresses(const QList<QUrl> &addresses)
{
    if (addresses.isEmpty())
        return false;
    // Only the first address counts; when several files are dropped the others are ignored. If it
    // gives no image, the current choice stays as it was.
    const auto image = localImage(addresses.first());
    if (!image)
        return false;
    setNewLogo(PendingLogo::image(*image));
    return true;
}

bool ProductLogoField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_badgeFrame)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        // A drag without addresses is left unaccepted and passed on to the frame, so no highlight
        // appears.
        if (!drag->mimeData()->hasUrls())
            return false;
        // Qt delivers the drop only to a widget that accepted the drag on entry. The content is
        // not examined until the drop itself.
        drag->acceptProposedAction();
        setDropping(true);
        return true;
    }
    case QEvent::DragLeave:
        setDropping(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drop is not followed by a leave event, so the highlight has to be cleared here too,
        // whether or not the file turns out to be usable.
        setDropping(false);
        if (dropAddresses(drop->mimeData()->urls()))
            drop->acceptProposedAction();
        else
            drop->ignore();
        // The event is consumed even when the file was refused; the drag's source learns the
        // outcome from the accepted or ignored state.
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ProductLogoField::setDropping(bool dropping)
{
    m_dropping = dropping;
    // Repaints the highlight laid over the badge as well.
    m_badgeFrame->update();
}

void ProductLogoField::choose()
{
    QStringList patterns;
    // Builds the dialog's filter from the formats Qt can read at run time, so "png" and "jpg"
    // become "*.png *.jpg" between the parentheses.
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(u"*."_s + QString::fromLatin1(format));
    const QString filter = u"Imágenes (%1)"_s.arg(patterns.join(u' '));
    const QString path = QFileDialog::getOpenFileName(this, u"Elige el logo del producto"_s, QString(), filter);
    // The path is empty when the dialog is cancelled, and the current choice is kept.
    if (path.isEmpty())
        return;
    // Goes through a file URL to apply the same checks as a drop. A file that gives no image
    // leaves the choice unchanged.
    if (const auto image = localImage(QUrl::fromLocalFile(path)))
        setNewLogo(PendingLogo::image(*image));
}

} // namespace tavorn
