#pragma once

#include <QWidget>

#include <optional>

namespace tavorn {

class AppState;

// Four cards in two columns, one per page kind; a click creates a top-level
// page of that kind in its initial status and opens it.
class KindChooser final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultMaxWidth = 520;

    // No maximum width spreads the grid over the whole width.
    explicit KindChooser(AppState &state, std::optional<int> maxWidth = defaultMaxWidth, QWidget *parent = nullptr);
};

} // namespace tavorn
