#pragma once

#include "app/Observed.h"
#include "design/DesignFileState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace tavorn {

class AppState;

// The loaded state of each linked Figma file, keyed by file key, and the
// files whose load runs now (one load per file at a time).
class DesignState final : public QObject
{
    Q_OBJECT
public:
    using FilesByKey = QHash<QString, DesignFileState>;

    explicit DesignState(AppState &state);

    TAVORN_OBSERVED(FilesByKey, design, setDesign);
    TAVORN_STORED(QSet<QString>, designLoading, setDesignLoading);

Q_SIGNALS:
    void designChanged();

private:
    AppState &m_state;
};

} // namespace tavorn
