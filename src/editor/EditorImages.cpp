/*
 * Turns chosen or handed-over image files into uploads and puts the resulting addresses into the
 * text. chooseImage gathers payloads and passes them to upload, which resets the state and starts
 * the coroutine run. That works through the batch in order, inserts images through the controller
 * and records failures in the upload error. Because the page can close during an upload, run holds
 * only a guarded pointer and checks it again after the wait.
 */
#include "editor/EditorImages.h"

#include "app/AppState.h"
#include "editor/LinkLabel.h"
#include "editor/MarkdownEditorController.h"
#include "editor/PageImages.h"
#include "editor/text/MarkdownTextEdit.h"
#include "platform/DetachedTask.h"
#include "platform/Error.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace tavorn {

// The two size limits are declared apart; the build stops if they ever differ.
static_assert(ImagePayload::largestUpload == PageImages::maxImageBytes);

const QString EditorImages::unsupportedFormat = u"Formato no admitido. Usa PNG, JPG, GIF o WebP."_s;

EditorImages::EditorImages(AppState &state, const QUuid &pageID, MarkdownEditorController &controller, QObject *parent)
    : QObject(parent), m_state(&state), m_pageID(pageID), m_controller(&controller), m_chooser([] {
          return QFileDialog::getOpenFileNames(nullptr, u"Elegir imágenes"_s, QString(),
                                               u"Imágenes (*.png *.jpg *.jpeg *.gif *.webp)"_s);
      })
{ }

void EditorImages::chooseImage()
{
    const QStringList files = m_chooser ? m_chooser() : QStringList();
    // A cancelled dialog gives an empty list and changes nothing, so an earlier error stays on
    // show.
    if (files.isEmpty())
        return;
    QList<ImagePayload> images;
    for (const QString &file : files) {
        if (auto payload = ImagePayload::fromFile(file))
            images.append(std::move(*payload));
    }
    // Files that give no payload are skipped without a message as long as one other is usable: of
    // three files with one valid image, that one is uploaded.
    if (images.isEmpty())
        setUploadError(unsupportedFormat);
    else
        upload(images);
}

void EditorImages::upload(const QList<ImagePayload> &images)
{
    setUploadError(std::nullopt);
    setUploading(true);
    // The list is passed by value, so the coroutine keeps its own copy after upload has returned.
    startDetached(this, run(QPointer<EditorImages>(this), images), logFailure(u"la subida de imágenes ha fallado"_s));
}

QCoro::Task<void> EditorImages::run(QPointer<EditorImages> self, QList<ImagePayload> images)
{
    if (!self || !self->m_state)
        co_return;
    // The uploads are the session's and the shown product's: a sign-out or
    // another product selected stops them, and an answer then lands in no
    // page.
    const CancellationToken scope
        = CancellationToken::either(self->m_state->sessionScope(), self->m_state->productScope());
    for (const ImagePayload &image : images) {
        if (!self || !self->m_state)
            co_return;
        // Leaves the loop instead of returning, so the uploading state is still cleared and
        // uploadsFinished still sent below.
        if (scope.isCancelled())
            break;
        // One image that is too large doesn't stop the others. A later failure replaces this
        // message, since only one is kept.
        if (image.tooLarge) {
            self->setUploadError(u"No se pudo subir «"_s + image.name + u"». "_s + PageImages::imageTooLarge);
            continue;
        }
        std::optional<QUrl> url;
        QString failure;
        try {
            url = co_await self->m_state->pageImages().uploadImage(image.data, image.fileExtension, image.contentType,
                                                                   self->m_pageID);
        } catch (const std::exception &error) {
            // Only the text is kept here; self has to be checked before it can be shown.
            failure = messageOf(error);
        }
        if (!self)
            co_return;
        if (scope.isCancelled())
            break;
        if (url) {
            // The controller is guarded on its own, as it may be gone while this object lives.
            if (self->m_controller)
                self->m_controller->insertImage(LinkLabel::clean(image.name), *url);
        } else {
            self->setUploadError(u"No se pudo subir «"_s + image.name + u"». "_s + failure);
        }
    }
    if (!self)
        co_return;
    self->setUploading(false);
    Q_EMIT self->uploadsFinished();
}

void EditorImages::setUploading(bool uploading)
{
    // Signals go out only on a real change, so setting the same value again causes no repaint of
    // the header.
    if (m_uploading == uploading)
        return;
    m_uploading = uploading;
    Q_EMIT uploadingChanged();
}

void EditorImages::setUploadError(const std::optional<QString> &error)
{
    if (m_uploadError == error)
        return;
    m_uploadError = error;
    Q_EMIT uploadErrorChanged();
}

} // namespace tavorn
