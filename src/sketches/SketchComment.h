#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavorn {

// One comment pinned on a point of a sketch's HTML document, kept as one line
// of the page's "## Comentarios" section:
// "- [412,230] Tú: Botón muy abajo" or
// "- [80,1204] Tavorn: Falta el estado vacío — Fuente: spec".
struct SketchComment
{
    // The pin's place among the pins read from the page, from 0; worked out
    // again on every read.
    int id = 0;
    // CSS pixels from the document's left and top edges.
    double x = 0;
    double y = 0;
    // Written by the AI ("Tavorn"), else by the person ("Tú").
    bool byTavorn = false;
    QString text;
    // Where the AI's remark comes from; nothing for the person's pins.
    std::optional<QString> source;

    friend bool operator==(const SketchComment &, const SketchComment &) = default;
    friend size_t qHash(const SketchComment &comment, size_t seed = 0)
    {
        return qHashMulti(seed, comment.id, comment.x, comment.y, comment.byTavorn, comment.text,
                          comment.source.value_or(QString()), comment.source.has_value());
    }

    // The number shown on the pin: id + 1.
    int number() const { return id + 1; }
    // Whether both coordinates have a written form: finite, and whole parts
    // that fit a signed 64-bit integer. Others are never read or written.
    bool isWritable() const;
    // The Markdown line, coordinates truncated toward zero; nothing escaped.
    QString line() const;
    // A pin read from one line of the section, numbered `id`; nothing for a
    // line that is not a pin.
    static std::optional<SketchComment> read(QStringView line, int id);
};

} // namespace tavorn
