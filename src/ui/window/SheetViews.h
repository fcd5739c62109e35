#pragma once

#include "model/BuildBrief.h"
#include "model/PageSummary.h"
#include "model/Service.h"

#include <QList>

#include <functional>

class QWidget;

namespace tavorn {

class AppState;

// The contents of the main window's sheets. The feature that builds a sheet
// puts its view in place of the placeholder; a sheet closes itself with
// dismissSheet().
namespace SheetViews {

// The new-product form; `onDone` runs once the product is made or the form left.
QWidget *newProduct(AppState &state, std::function<void()> onDone);
QWidget *service(AppState &state, Service service);
QWidget *agentAccess(AppState &state);
QWidget *aiSettings(AppState &state);
QWidget *build(AppState &state, const BuildBrief &brief);
QWidget *interview(AppState &state);
QWidget *requestChange(AppState &state);
QWidget *documentWithAI(AppState &state);
// The page search palette over the pages `pages` gives, read again whenever
// the store's pages change while it is open.
QWidget *pageSearch(AppState &state, const QString &title, std::function<QList<PageSummary>()> pages,
                    std::function<void(const PageSummary &)> onSelect, std::function<void()> onCancel);

} // namespace SheetViews

} // namespace tavorn
