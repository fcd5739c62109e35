/*
 * Runs a modal folder dialog and hands back the one chosen path. It starts in the given folder, or
 * in the home folder when there is none, and blocks its caller until the dialog closes.
 */
#include "ai/RepoFolderPanel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace tavorn::RepoFolderPanel {

std::optional<QString> choose(const std::optional<QString> &start)
{
    QFileDialog panel(QApplication::activeWindow(),
                      u"Elige la carpeta del código de este producto. Solo la leo: no cambio nada."_s);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    // Our own dialog: the desktop's may ignore the accept label.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setLabelText(QFileDialog::Accept, u"Elegir"_s);
    panel.setDirectory(start.value_or(QDir::homePath()));
    // Cancelling and accepting without a selection both count as no choice.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}

} // namespace tavorn::RepoFolderPanel
