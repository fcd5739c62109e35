#pragma once

#include "editor/text/ImagePayload.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace tavorn {

class AppState;
class MarkdownEditorController;

// The images of the open page: files chosen, pasted or dropped are uploaded
// one after the other and each lands in the text as an image line. What is
// going on shows in the editor's header.
class EditorImages final : public QObject
{
    Q_OBJECT

public:
    static const QString unsupportedFormat;

    EditorImages(AppState &state, const QUuid &pageID, MarkdownEditorController &controller, QObject *parent = nullptr);

    bool uploading() const { return m_uploading; }
    // The last failure; kept until the next upload starts.
    const std::optional<QString> &uploadError() const { return m_uploadError; }

    // Asks for image files (the desktop's open dialog unless a test says
    // otherwise) and uploads those that are images.
    void chooseImage();
    using FileChooser = std::function<QStringList()>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // Starts uploading and returns at once.
    void upload(const QList<ImagePayload> &images);

Q_SIGNALS:
    void uploadingChanged();
    void uploadErrorChanged();
    // Every payload of the batch has been tried.
    void uploadsFinished();

private:
    void setUploading(bool uploading);
    void setUploadError(const std::optional<QString> &error);
    static QCoro::Task<void> run(QPointer<EditorImages> self, QList<ImagePayload> images);

    QPointer<AppState> m_state;
    QUuid m_pageID;
    QPointer<MarkdownEditorController> m_controller;
    bool m_uploading = false;
    std::optional<QString> m_uploadError;
    FileChooser m_chooser;
};

} // namespace tavorn
