#pragma once

#include <QPlainTextEdit>

namespace tavorn {

// The page title: one paragraph in a large font that grows downwards over
// as many lines as it needs for its width, from the moment it is shown.
class TitleField final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TitleField(QWidget *parent = nullptr);

    // The height the title's text (or its placeholder) takes at a width.
    static int heightFor(const QString &text, const QFont &font, int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace tavorn
