#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace tavorn {

class AppState;

// Small pieces the workshop's panes share.
namespace WorkshopLook {

// The monospaced system font at `size` points, scaled with the text size.
QFont mono(double size);
// Follows a link of a bubble or spec line: only http and https to a host
// and tavorn: links open.
void followLink(AppState &state, const QString &link);
// A wrapping label of inline Markdown whose text can be selected and whose
// links follow followLink.
QLabel *markdownLabel(AppState &state, const QString &markdown, QWidget *parent);
// Makes `label` such a label.
void showMarkdown(AppState &state, QLabel *label, const QString &markdown);

} // namespace WorkshopLook

} // namespace tavorn
