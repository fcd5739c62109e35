#pragma once

#include "model/PageSummary.h"
#include "sketches/Sketch.h"
#include "sketches/SketchComment.h"
#include "sketches/SketchedSpec.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// The sketches of the selected product's specs, their pins, and the jobs that
// draw a sketch and write the decision choosing one. Sketch pages are read
// from the page's local text and written as local edits of it; a page that
// is not in the store has no HTML, no notes and no pins, and writing pins to
// it does nothing.
class SketchesState final : public QObject
{
    Q_OBJECT
public:
    explicit SketchesState(AppState &state);

    // The start of every sketch page's title: "Boceto · ".
    static const QString sketchPrefix;

    // The selected product's sketches, highest version first, and those of
    // one spec; the first decision page related to a sketch (the one that
    // chose it).
    QList<Sketch> all() const;
    QList<Sketch> ofSpec(const QUuid &specID) const;
    std::optional<PageSummary> decision(const QUuid &sketchID) const;
    // One entry per spec of the selected product with sketches, the spec
    // whose latest version was edited last first.
    QList<SketchedSpec> sketchedSpecs() const;

    // The first fenced HTML block of the page.
    std::optional<QString> sketchHTML(const QUuid &pageID) const;
    // The text of its "Notas de Tavorn" section.
    QString sketchNotes(const QUuid &pageID) const;
    QList<SketchComment> sketchComments(const QUuid &pageID) const;
    // Rewrites the page's "## Comentarios" section with these pins (lines of
    // it that were not pins go), saves it and has an open editor reload it.
    void setSketchComments(const QList<SketchComment> &comments, const QUuid &pageID);
    // Appends the person's pin at a document point; line breaks in the text
    // become spaces. An empty text, or a point without a written form,
    // changes nothing.
    void addSketchComment(const QString &text, double x, double y, const QUuid &pageID);
    // Removes the pin with this comment's id (its place in the list).
    void deleteSketchComment(const SketchComment &comment, const QUuid &pageID);

    // A folder with the selected product's code for the sketch job: its own
    // code folder when it exists, else a copy of its GitHub repository in the
    // cache, downloaded again once it is a day old. Nothing when there is
    // neither, the download fails, another job holds the runner or the
    // product scope ended while it downloaded. Never throws.
    QCoro::Task<std::optional<QString>> codeFolderForDesign();
    // Stores the spec's next sketch version as a placeholder page, syncs and
    // has Claude Code draw it (in `folder` when given, read-only) as the job
    // "Bocetar <code>". Does nothing without store, product, spec or a free
    // runner, and nothing more once the session ends. Never throws.
    QCoro::Task<void> sketchSpec(QUuid specID, std::optional<QString> folder);
    // Stores the decision choosing this version (related to the spec and the
    // sketch), syncs and has Claude Code write it. Does nothing without
    // store, product, spec or a free runner, and nothing more once the
    // session ends. Never throws.
    QCoro::Task<void> chooseSketch(Sketch sketch);

private:
    // Runs a sketch or decision job whose page is stored, taking the runner
    // over from the record `held`; the page goes when the run was refused.
    QCoro::Task<void> runDesignJob(quint64 held, QString title, QString prompt, std::optional<QString> folder,
                                   QUuid pageID);

    AppState &m_state;
};

} // namespace tavorn
