#pragma once

#include "design/ThreadViewModel.h"

#include <QWidget>

namespace tavorn {

// One Figma comment thread in the list beside a large frame: the first
// comment with its pin badge, the replies indented under it and
// "Responder". Everything from Figma is plain text. The list decides the
// number, the highlight and what replying does.
class ThreadView final : public QWidget
{
    Q_OBJECT
public:
    ThreadView(const FigmaComment &comment, const QList<FigmaComment> &replies, std::optional<int> number,
               bool highlighted, const QDateTime &now, QWidget *parent = nullptr);

    const ThreadViewModel &model() const { return m_model; }

Q_SIGNALS:
    // "Responder" was clicked.
    void replyRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *bubble(const ThreadViewModel::Bubble &bubble);

    ThreadViewModel m_model;
};

} // namespace tavorn
