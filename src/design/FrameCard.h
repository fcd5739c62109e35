#pragma once

#include "design/FigmaRecords.h"

#include <QWidget>

#include <optional>

namespace tavorn {

class AppState;
class DesignImage;
class SpecChips;

// One frame of the file grid: its picture (a click opens it large), its name
// with the count of unresolved comments, and the chips of the pages it cites.
class FrameCard final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int pictureHeight = 170;
    static constexpr int nameRowHeight = 18;
    static constexpr int chipsHeight = 20;
    static constexpr int spacing = 8;

    FrameCard(AppState &state, const QString &fileKey, const FigmaFrame &frame, QWidget *parent = nullptr);

    const FigmaFrame &frame() const { return m_frame; }
    DesignImage *picture() const { return m_image; }
    bool hasChips() const;
    // The card's height with and without a row of chips.
    static int heightFor(bool withChips);
    // Under the placeholder of a frame whose file is loaded and no longer
    // loading but has no picture of it: Figma could not render it. Empty
    // while the pictures may still come.
    static QString missingPictureText(const AppState &state, const QString &fileKey, const QString &frameID);

Q_SIGNALS:
    void opened();

private:
    AppState &m_state;
    FigmaFrame m_frame;
    DesignImage *m_image = nullptr;
    SpecChips *m_chips = nullptr;
};

} // namespace tavorn
